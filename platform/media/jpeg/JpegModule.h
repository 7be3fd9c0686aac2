// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The C interface between the media library and the JPEG module (pellimore_jpeg), which is the only code
// that links libturbojpeg, libjpeg and libexif. The media library opens the module with dlopen when it
// first meets a JPEG and looks up one symbol, pellimore_jpeg_entry, which returns the table below.
//
// The module only drives the libraries: what size to decode at, what is refused and how rows are averaged
// stay with its caller (platform/media/JpegCodec.cpp). Pixels go into buffers the caller hands in, as
// native-endian 32-bit words 0xAARRGGBB (opaque). A call that fails returns non-zero and writes the
// library's own words, NUL-terminated, into the caller's `error` buffer; nothing throws or jumps across
// this line.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELLIMORE_JPEG_ABI_VERSION 1
#define PELLIMORE_JPEG_ENTRY "pellimore_jpeg_entry"

// What a JPEG's header says, as stored (before its EXIF orientation is applied).
typedef struct PellimoreJpegHeader {
  int width;
  int height;
  int components;   // 1 grey, 3 colour, 4 CMYK, ...
  int progressive;  // non-zero: more than one scan, so the image is held whole until its last one
  int orientation;  // the first EXIF segment's orientation tag, 1 to 8; 1 when there is none
} PellimoreJpegHeader;

// One image being decoded; the caller's until decoder_close.
typedef struct PellimoreJpegDecoder PellimoreJpegDecoder;

// Receives an encoded JPEG, valid only during the call; returns 0 once it has copied it, non-zero when it
// cannot take it.
typedef int (*PellimoreJpegSink)(void* context, const unsigned char* jpeg, size_t size);

typedef struct PellimoreJpegApi {
  int abi_version;  // PELLIMORE_JPEG_ABI_VERSION
  // Reads the header of the JPEG in `file` (read on from where it stands) or, when `file` is NULL, in
  // `size` bytes at `bytes` (which must outlive the decoder). A progressive image with more than
  // `max_scans` scans fails while it is decoded. Sets *decoder, the caller's to close; when the header
  // cannot be read, returns non-zero and leaves nothing to close.
  int (*decoder_open)(FILE* file, const uint8_t* bytes, size_t size, int max_scans, PellimoreJpegHeader* header,
                      PellimoreJpegDecoder** decoder, char* error, size_t error_size);
  // Asks for the decoder's own scaling to `eighths`/8 (1 to 8) and gives the size the rows will have.
  int (*decoder_scale)(PellimoreJpegDecoder* decoder, int eighths, int* width, int* height, char* error,
                       size_t error_size);
  // Starts decoding at that size (a progressive image is read whole here).
  int (*decoder_start)(PellimoreJpegDecoder* decoder, char* error, size_t error_size);
  // Decodes the next row into `row` (`width` words from decoder_scale). Returns 1 for a row, 0 once every
  // row has been given, -1 when the data is bad (the text in `error`).
  int (*decoder_read_row)(PellimoreJpegDecoder* decoder, uint32_t* row, char* error, size_t error_size);
  // Reads to the end of the image, which must be whole.
  int (*decoder_finish)(PellimoreJpegDecoder* decoder, char* error, size_t error_size);
  void (*decoder_close)(PellimoreJpegDecoder* decoder);
  // The orientation tag (1 to 8) of the body of a JPEG APP1 segment ("Exif\0\0" and a TIFF structure);
  // 1 when it holds no valid one.
  int (*exif_orientation)(const uint8_t* app1, size_t size);
  // Encodes `width` x `height` pixels (`argb`, rows without padding, alpha ignored) as a 4:2:0 JPEG at
  // `quality` (1 to 100) and hands it to `sink`.
  int (*encode)(const uint32_t* argb, int width, int height, int quality, PellimoreJpegSink sink, void* context,
                char* error, size_t error_size);
} PellimoreJpegApi;

typedef const PellimoreJpegApi* (*PellimoreJpegEntry)(void);

// Exported by the module.
const PellimoreJpegApi* pellimore_jpeg_entry(void);

#ifdef __cplusplus
}
#endif
