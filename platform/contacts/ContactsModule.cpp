// The contacts module: one vCard in, its names and numbers out, read by libebook-contacts.
// Loaded with dlopen on first use so that the application does not pay for libebook at start-up.
#include "ContactsModule.h"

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
  const pellimore_contact_card card{orNull(given),        orNull(family),       orNull(full),
                                    orNull(organization), phonePointers.data(), phonePointers.size()};
  sink(context, &card);
  return 1;
}

static_assert(std::is_same_v<decltype(&pellimore_contacts_abi_version), pellimore_contacts_abi_version_fn>);
static_assert(std::is_same_v<decltype(&pellimore_contacts_read_card), pellimore_contacts_read_card_fn>);
