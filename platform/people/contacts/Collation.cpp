// SPDX-License-Identifier: GPL-3.0-or-later
// Listing contacts as an address book in the user's language does: ICU's collation for the order, ICU's
// alphabetic index for the section letters. Lives in the contacts module, whose libebook already loads ICU,
// so the application pays for neither at start-up.
#include <unicode/alphaindex.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "platform/people/contacts/ContactsModule.h"

namespace {

// "de_DE.UTF-8@euro" is "de_DE" to ICU; "C" and "POSIX" (no language chosen) list as English does.
std::string icuLocaleName(const char* posix) {
  std::string_view name = posix ? posix : "";
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return "en";
  return std::string(name);
}

icu::UnicodeString unicode(const char* utf8) { return icu::UnicodeString::fromUTF8(utf8 ? utf8 : ""); }

struct Entry {
  std::size_t index = 0;
  bool hashSection = false;  // listed under "#", after every letter
  int bucket = 0;
  std::string section;
  icu::UnicodeString primary, secondary, shown;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int pellimore_contacts_collate(const char* locale,
                                                                                const pellimore_contact_sort_name* names,
                                                                                size_t count, pellimore_contact_order_sink sink,
                                                                                void* context) {
  if (!sink || (count > 0 && !names)) return 0;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale where = icu::Locale::createCanonical(icuLocaleName(locale).c_str());
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(where, status));
  if (U_FAILURE(status) || !collator) return 0;
  // Letters first, over all the names ("adams, Bob" before "Adams, Cleo"); case and marks only break ties.
  std::unique_ptr<icu::Collator> letters(collator->clone());
  if (!letters) return 0;
  letters->setStrength(icu::Collator::PRIMARY);
  icu::AlphabeticIndex index(where, status);
  // Latin names get their letters in every language (a Russian or Japanese book lists "Anna" under "A").
  index.addLabels(icu::Locale::getEnglish(), status);
  std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> buckets(index.buildImmutableIndex(status));
  if (U_FAILURE(status) || !buckets) return 0;

  std::vector<Entry> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = entries[i];
    e.index = i;
    e.primary = unicode(names[i].primary);
    e.secondary = unicode(names[i].secondary);
    e.shown = unicode(names[i].shown);
    UErrorCode bucketStatus = U_ZERO_ERROR;
    e.bucket = e.primary.isEmpty() ? -1 : buckets->getBucketIndex(e.primary, bucketStatus);
    const icu::AlphabeticIndex::Bucket* bucket = U_SUCCESS(bucketStatus) && e.bucket >= 0 ? buckets->getBucket(e.bucket) : nullptr;
    // Digits, signs and scripts without labels here fall in the index's underflow, inflow and overflow
    // buckets; all of them are one "#" section, at the end, as phones list them.
    if (!bucket || bucket->getLabelType() != U_ALPHAINDEX_NORMAL) {
      e.hashSection = true;
      e.bucket = 0;
      e.section.assign(1, '#');  // not = "#": GCC 12 warns falsely (-Wrestrict) on that assignment
    } else {
      bucket->getLabel().toUTF8String(e.section);
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.hashSection != b.hashSection) return b.hashSection;
    if (a.bucket != b.bucket) return a.bucket < b.bucket;
    for (const icu::Collator* by : {letters.get(), collator.get()})
      for (auto field : {&Entry::primary, &Entry::secondary, &Entry::shown}) {
        UErrorCode s = U_ZERO_ERROR;
        if (const UCollationResult r = by->compare(a.*field, b.*field, s); r != UCOL_EQUAL) return r == UCOL_LESS;
      }
    return false;
  });
  for (const Entry& e : entries) sink(context, e.index, e.section.c_str());
  return 1;
}

static_assert(std::is_same_v<decltype(&pellimore_contacts_collate), pellimore_contacts_collate_fn>);
