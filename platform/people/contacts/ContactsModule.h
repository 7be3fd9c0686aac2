// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The C interface of the contacts module (pellimore_contacts), shared by the module and the toolkit that
// opens it with dlopen. The module reads one vCard at a time with libebook-contacts; splitting a file
// into cards is the caller's job. Strings are UTF-8 and belong to the module: they are valid only during
// the call to the sink.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELLIMORE_CONTACTS_ABI_VERSION 3

typedef struct pellimore_contact_card {
  const char* given_name;    /* the structured name's given name; NULL when absent or empty */
  const char* family_name;   /* the structured name's family name; NULL when absent or empty */
  const char* full_name;     /* FN; NULL when absent or empty */
  const char* organization;  /* ORG's organisation name; NULL when absent or empty */
  const char* const* phones; /* telephone numbers, in the card's order ("tel:" URIs made plain) */
  size_t phone_count;
  /* what the number a call from the contact shows (its preferred one, else its first) is, as a phone names
     it: the card's own label for it (X-ABLabel), else "mobile", "main", "home", "work" or "other" by its
     types; NULL when the card has no number */
  const char* phone_label;
} pellimore_contact_card;

typedef void (*pellimore_contact_sink)(void* context, const pellimore_contact_card* card);

/* Returns PELLIMORE_CONTACTS_ABI_VERSION; the caller refuses a module that answers otherwise. */
typedef unsigned (*pellimore_contacts_abi_version_fn)(void);

/* Reads the one card in `vcard` (`length` bytes, from BEGIN:VCARD to END:VCARD). When it yields a name or
   a number, calls `sink` once and returns 1; otherwise returns 0 and does not call it. */
typedef int (*pellimore_contacts_read_card_fn)(const char* vcard, size_t length, pellimore_contact_sink sink,
                                               void* context);

/* What one contact is listed by: the name it sorts under (the family name, else the given name, else the
   name shown), the given name when both exist (else ""), and the name shown. */
typedef struct pellimore_contact_sort_name {
  const char* primary;
  const char* secondary;
  const char* shown;
} pellimore_contact_sort_name;

typedef void (*pellimore_contact_order_sink)(void* context, size_t index, const char* section);

/* Orders `count` contacts as an address book in `locale` (a POSIX or ICU locale name, "de_DE.UTF-8")
   lists them: calls `sink` once a contact, in list order, with its index in `names` and the label of the
   section it is listed under ("A", "Ж", "#" for digits, signs and letters the locale's index has no label
   for). Returns 1; 0 when the locale's collation cannot be built, without calling `sink`. */
typedef int (*pellimore_contacts_collate_fn)(const char* locale, const pellimore_contact_sort_name* names, size_t count,
                                             pellimore_contact_order_sink sink, void* context);

#define PELLIMORE_CONTACTS_ABI_VERSION_SYMBOL "pellimore_contacts_abi_version"
#define PELLIMORE_CONTACTS_READ_CARD_SYMBOL "pellimore_contacts_read_card"
#define PELLIMORE_CONTACTS_COLLATE_SYMBOL "pellimore_contacts_collate"

#ifdef __cplusplus
}
#endif
