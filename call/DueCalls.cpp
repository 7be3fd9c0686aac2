// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of the calls due: one JSON document, its photos in base64.
#include "call/DueCalls.h"

#include <array>
#include <ctime>

#include <nlohmann/json.hpp>

namespace call {
namespace {

// Turns the calls waiting to ring into bytes for the settings store and back, and words their
// times for the screen. storeDueCalls sends its list through encodeDueCalls; restoreDueCalls gives
// the stored bytes to decodeDueCalls and passes the calls already past their time to
// missedCallsLine. Reading is all or nothing: one malformed call or photo refuses the whole list.
// Both base64 helpers share this alphabet, where a character's position is its six-bit value.
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes at a time into 24 bits and emits four characters. Missing bytes count as zero
// and their characters become "=": the single byte 0x4D gives "TQ==".
std::string toBase64(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0u) |
                            (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0u);
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
  }
  return out;
}

kit::Result<std::vector<std::uint8_t>> fromBase64(const std::string& text) {
  std::array<int, 256> value{};
  value.fill(-1);
  // The cast keeps a byte above 127 from becoming a negative index where char is signed.
  for (std::size_t i = 0; i < kBase64.size(); ++i) value[static_cast<unsigned char>(kBase64[i])] = static_cast<int>(i);
  if (text.size() % 4 != 0) return kit::fail("a photo is not base64");
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t n = 0;
    int padding = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      // Padding is accepted only in the last two places of the last group; a letter after it, as
      // in "TQ=A", is refused below.
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        ++padding;
        // The shift keeps the bits already read in their places, so the pushes below work for
        // padded groups too.
        n <<= 6;
        continue;
      }
      const int v = value[static_cast<unsigned char>(c)];
      if (v < 0 || padding > 0) return kit::fail("a photo is not base64");
      n = (n << 6) | static_cast<std::uint32_t>(v);
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

}  // namespace

kit::Data encodeDueCalls(const std::vector<DueCall>& calls) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& c : calls)
    list.push_back({{"id", c.id}, {"due", c.dueAt}, {"caller", c.caller}, {"ringtone", c.ringtone}, {"style", c.style},
                    {"photo", toBase64(c.photo.bytes)}, {"photoOrigin", c.photo.origin}});
  // With the replace handler, a caller's name that is not valid UTF-8 is stored with replacement
  // characters; the default handler would throw.
  const std::string text = nlohmann::json{{"calls", list}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return kit::Data{std::vector<std::uint8_t>(text.begin(), text.end()), {}};
}

kit::Result<std::vector<DueCall>> decodeDueCalls(const kit::Data& data) {
  // With exceptions off, unparsable bytes come back as a discarded value, which the next check
  // turns into an Error.
  const nlohmann::json doc = nlohmann::json::parse(data.bytes.begin(), data.bytes.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("calls") || !doc["calls"].is_array())
    return kit::fail("not a list of calls");
  std::vector<DueCall> calls;
  for (const auto& c : doc["calls"]) {
    // A missing key yields null and so fails its type test. The object test must come first,
    // because value() throws on anything else.
    if (!c.is_object() || !c.value("id", nlohmann::json()).is_number_integer() || !c.value("due", nlohmann::json()).is_number_integer() ||
        !c.value("caller", nlohmann::json()).is_string() || !c.value("ringtone", nlohmann::json()).is_string() ||
        !c.value("style", nlohmann::json()).is_number_integer() || !c.value("photo", nlohmann::json()).is_string())
      return kit::fail("a call lacks its time, caller, ringtone, style or photo");
    DueCall call;
    call.id = c["id"].get<long>();
    call.dueAt = c["due"].get<std::int64_t>();
    call.caller = c["caller"].get<std::string>();
    call.ringtone = c["ringtone"].get<std::string>();
    call.style = c["style"].get<long>();
    auto photo = fromBase64(c["photo"].get<std::string>());
    if (!photo) return kit::fail(photo.error());
    call.photo.bytes = std::move(*photo);
    // The origin is optional: without it the call is still accepted.
    if (c.contains("photoOrigin") && c["photoOrigin"].is_string()) call.photo.origin = c["photoOrigin"].get<std::string>();
    calls.push_back(std::move(call));
  }
  return calls;
}

std::string localTimeOfDay(std::int64_t wallMillis) {
  const std::time_t seconds = static_cast<std::time_t>(wallMillis / 1000);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return "--:--";
  std::array<char, 16> text{};
  std::strftime(text.data(), text.size(), "%H:%M", &local);
  return text.data();
}

// No missed calls give an empty string, which restoreDueCalls tests before putting the line on the
// waiting panel.
std::string missedCallsLine(const std::vector<DueCall>& missed) {
  if (missed.empty()) return {};
  if (missed.size() == 1)
    return "The call from " + missed.front().caller + " due at " + localTimeOfDay(missed.front().dueAt) +
           " did not ring: the app was closed.";
  std::string line = std::to_string(missed.size()) + " calls did not ring while the app was closed: ";
  for (std::size_t i = 0; i < missed.size(); ++i)
    line += (i ? ", " : "") + missed[i].caller + " at " + localTimeOfDay(missed[i].dueAt);
  return line + ".";
}

}  // namespace call
