// SPDX-License-Identifier: GPL-3.0-or-later
// The contacts module: one vCard in, its names and numbers out, read by libebook-contacts.
// Loaded with dlopen on first use so that the application does not pay for libebook at start-up.
#include "platform/people/contacts/ContactsModule.h"

#include <libebook-contacts/libebook-contacts.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// libebook warns on stderr about every malformed line, yet still returns a contact; whether the card is
// usable is judged from its fields instead (and reported by the caller, with the card's line).
void ignoreParserWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void quietParserWarnings() {
  static const bool installed = [] {
    g_log_set_handler("libebook-contacts", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), ignoreParserWarning,
                      nullptr);
    return true;
  }();
  (void)installed;
}

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

// A field as shown: valid UTF-8 (a card that declares no charset but holds Latin-1 is read as Latin-1),
// line breaks and tabs as spaces, no surrounding blanks. Empty when nothing is left.
std::string clean(const char* raw) {
  if (!raw) return {};
  std::string text;
  if (g_utf8_validate(raw, -1, nullptr)) {
    text = raw;
  } else {
    GString_ converted(g_convert(raw, -1, "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr));
    if (!converted) return {};
    text = converted.get();
  }
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// vCard 4.0 gives numbers as URIs ("tel:+1-555-0100"); the picker wants the number.
std::string plainNumber(std::string number) {
  if (number.size() >= 4 && g_ascii_strncasecmp(number.c_str(), "tel:", 4) == 0) number.erase(0, 4);
  return number;
}

const char* orNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

bool declaresCharset(const std::string& card) {
  constexpr std::string_view kParameter = "CHARSET=";
  for (std::size_t i = 0; i + kParameter.size() <= card.size(); ++i)
    if (g_ascii_strncasecmp(card.c_str() + i, kParameter.data(), kParameter.size()) == 0) return true;
  return false;
}

bool sameName(const char* a, const char* b) { return a && b && g_ascii_strcasecmp(a, b) == 0; }

// A label as Apple's address book writes its own ("_$!<Mobile>!$_") is that word, in small letters; any
// other is the user's and stays as written.
std::string ownLabel(std::string label) {
  if (label.size() > 8 && label.starts_with("_$!<") && label.ends_with(">!$_")) {
    label = label.substr(4, label.size() - 8);
    for (char& c : label) c = g_ascii_tolower(c);
  }
  return label;
}

// Whether TEL attribute `tel` has `type` among its TYPE values (also as a bare 2.1 parameter, which
// libebook reads as a TYPE value).
bool hasType(EVCardAttribute* tel, const char* type) {
  for (GList* t = e_vcard_attribute_get_param(tel, EVC_TYPE); t; t = t->next)
    if (sameName(static_cast<const char*>(t->data), type)) return true;
  return false;
}

// What the card's number for a call is: the preferred TEL (TYPE=pref, or 4.0's PREF=1), else the first that
// holds a number; named by its own label, else by its types.
std::string phoneLabel(EContact* contact) {
  EVCardAttribute* chosen = nullptr;
  GList* attributes = e_vcard_get_attributes(E_VCARD(contact));
  for (GList* a = attributes; a; a = a->next) {
    auto* attr = static_cast<EVCardAttribute*>(a->data);
    if (!sameName(e_vcard_attribute_get_name(attr), EVC_TEL)) continue;
    GString_ value(e_vcard_attribute_get_value(attr));
    if (plainNumber(clean(value.get())).empty()) continue;
    const bool preferred = hasType(attr, "PREF") || e_vcard_attribute_get_param(attr, "PREF");
    if (!chosen || preferred) chosen = attr;
    if (preferred) break;
  }
  if (!chosen) return {};
  if (const char* group = e_vcard_attribute_get_group(chosen)) {
    for (GList* a = attributes; a; a = a->next) {
      auto* attr = static_cast<EVCardAttribute*>(a->data);
      if (!sameName(e_vcard_attribute_get_name(attr), "X-ABLABEL") || !sameName(e_vcard_attribute_get_group(attr), group))
        continue;
      GString_ value(e_vcard_attribute_get_value(attr));
      if (std::string label = ownLabel(clean(value.get())); !label.empty()) return label;
    }
  }
  if (hasType(chosen, "CELL") || hasType(chosen, "IPHONE")) return "mobile";
  if (hasType(chosen, "MAIN")) return "main";
  if (hasType(chosen, "HOME")) return "home";
  if (hasType(chosen, "WORK")) return "work";
  return "other";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) unsigned pellimore_contacts_abi_version(void) {
  return PELLIMORE_CONTACTS_ABI_VERSION;
}

extern "C" __attribute__((visibility("default"))) int pellimore_contacts_read_card(const char* vcard, size_t length,
                                                                                   pellimore_contact_sink sink,
                                                                                   void* context) {
  if (!vcard || !sink) return 0;
  quietParserWarnings();
  std::string text(vcard, length);  // libebook wants a terminated string
  // A card is text: one with a NUL byte is not a card. libebook would see it cut at the NUL, and its
  // quoted-printable decoder reads past the end of a value cut right after an "=".
  if (text.find('\0') != std::string::npos) return 0;
  // For the same decoder, every value ends with a line break, also the last one of a card cut short.
  if (text.empty() || text.back() != '\n') text += "\r\n";
  // libebook puts U+FFFD in place of every byte of a card that is not UTF-8, so the Latin-1 that older
  // phones write without declaring it would be lost: such a card is converted first. A card that declares
  // a charset is left to libebook, which converts each value from the charset it names.
  if (!g_utf8_validate(text.c_str(), -1, nullptr) && !declaresCharset(text))
    if (GString_ converted{g_convert(text.c_str(), -1, "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr)}) text = converted.get();
  std::unique_ptr<EContact, decltype(&g_object_unref)> contact(e_contact_new_from_vcard(text.c_str()), g_object_unref);
  if (!contact) return 0;

  std::string given, family;
  if (auto* name = static_cast<EContactName*>(e_contact_get(contact.get(), E_CONTACT_NAME))) {
    given = clean(name->given);
    family = clean(name->family);
    e_contact_name_free(name);
  }
  const std::string full = clean(GString_(static_cast<char*>(e_contact_get(contact.get(), E_CONTACT_FULL_NAME))).get());

  std::string organization;
  if (auto* org = static_cast<const char*>(e_contact_get_const(contact.get(), E_CONTACT_ORG))) organization = clean(org);

  std::vector<std::string> phones;
  auto* tels = static_cast<GList*>(e_contact_get(contact.get(), E_CONTACT_TEL));
  for (GList* l = tels; l; l = l->next)
    if (std::string number = plainNumber(clean(static_cast<const char*>(l->data))); !number.empty())
      phones.push_back(std::move(number));
  g_list_free_full(tels, g_free);

  if (given.empty() && family.empty() && full.empty() && organization.empty() && phones.empty()) return 0;

  std::vector<const char*> phonePointers;
  for (const auto& p : phones) phonePointers.push_back(p.c_str());
  const std::string label = phones.empty() ? std::string() : phoneLabel(contact.get());
  const pellimore_contact_card card{orNull(given),        orNull(family),       orNull(full),
                                    orNull(organization), phonePointers.data(), phonePointers.size(),
                                    orNull(label)};
  sink(context, &card);
  return 1;
}

static_assert(std::is_same_v<decltype(&pellimore_contacts_abi_version), pellimore_contacts_abi_version_fn>);
static_assert(std::is_same_v<decltype(&pellimore_contacts_read_card), pellimore_contacts_read_card_fn>);
