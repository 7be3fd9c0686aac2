// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The C interface of the desktop address-book module (pellimore_desktop_book), shared by the module and
// the toolkit that opens it with dlopen. The module reads evolution-data-server's address books (the
// address book of GNOME and of Linux phones) through libebook and hands over each contact as a vCard,
// which the toolkit reads as it reads a vCard file.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELLIMORE_DESKTOP_BOOK_ABI_VERSION 3

typedef unsigned (*pellimore_desktop_book_abi_version_fn)(void);

/* One contact as a vCard 3.0 (`length` bytes, UTF-8), valid only during the call. */
typedef void (*pellimore_desktop_book_sink)(void* context, const char* vcard, size_t length);

/* Reads every contact of every address book the user enabled (a book's backend is not waited for to call
   itself online: a local book never does, and its contacts are there all the same). Returns the number of books read; -1 when the address-book service cannot be reached,
   with the reason in `error` (`error_size` bytes, NUL-terminated). A book that cannot be opened is left out.
   Each call to the service is given PELLIMORE_DESKTOP_BOOK_CALL_MS; when `*stop` (read atomically, from
   another thread's store) becomes non-zero, the call under way is cancelled and the read ends with -1. */
typedef int (*pellimore_desktop_book_read_fn)(pellimore_desktop_book_sink sink, void* context, const int* stop,
                                              char* error, size_t error_size);

/* Told after each whole reading of the books (every contact handed to the sink since the last), with the
   number of books read. */
typedef void (*pellimore_desktop_book_ready)(void* context, int books);

/* Reads as pellimore_desktop_book_read does, then `ready`; then follows the books: after each change to one
   (a contact added, changed or removed, seen through a view on it; changes that come together are taken
   together), every contact again, then `ready` again. All on the calling thread, until `*stop` becomes
   non-zero: then -1 with "stopped" in `error`. -1 with the reason when the service cannot be reached; the
   number of books read when they cannot be watched (after the one reading). */
typedef int (*pellimore_desktop_book_follow_fn)(pellimore_desktop_book_sink sink, pellimore_desktop_book_ready ready,
                                                void* context, const int* stop, char* error, size_t error_size);

#define PELLIMORE_DESKTOP_BOOK_CALL_MS 2000

#define PELLIMORE_DESKTOP_BOOK_ABI_VERSION_SYMBOL "pellimore_desktop_book_abi_version"
#define PELLIMORE_DESKTOP_BOOK_READ_SYMBOL "pellimore_desktop_book_read"
#define PELLIMORE_DESKTOP_BOOK_FOLLOW_SYMBOL "pellimore_desktop_book_follow"

#ifdef __cplusplus
}
#endif
