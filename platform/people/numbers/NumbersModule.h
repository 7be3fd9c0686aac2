// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The C interface of the phone-numbers module (pellimore_numbers), shared by the module and the people
// library that opens it with dlopen. The module places a number with libphonenumber's offline geocoder.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELLIMORE_NUMBERS_ABI_VERSION 1

/* Returns PELLIMORE_NUMBERS_ABI_VERSION; the caller refuses a module that answers otherwise. */
typedef unsigned (*pellimore_numbers_abi_version_fn)(void);

/* Where the phone number `number` (UTF-8, as typed: "+49 30 1234567", "030 1234567") comes from, as a phone
   of region `region` (two letters, "DE"; "ZZ" when unknown) names it in language `language` ("de", "en"):
   the city, else the country. Writes it NUL-terminated into `out` (`capacity` bytes, cut at a character's
   end when longer) and returns its length; returns 0 (and writes "") for no number, or one not placed. */
typedef size_t (*pellimore_numbers_origin_fn)(const char* number, const char* region, const char* language, char* out,
                                              size_t capacity);

#define PELLIMORE_NUMBERS_ABI_VERSION_SYMBOL "pellimore_numbers_abi_version"
#define PELLIMORE_NUMBERS_ORIGIN_SYMBOL "pellimore_numbers_origin"

#ifdef __cplusplus
}
#endif
