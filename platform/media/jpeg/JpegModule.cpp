// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG module: libjpeg's decompressor driven a row at a time, libexif's orientation tag and turbojpeg's
// compressor, behind the C interface of JpegModule.h. Loaded with dlopen on first use: the first frame
// decodes no JPEG, and the three libraries cost every start their mapping and relocation.
#include "platform/media/jpeg/JpegModule.h"

#include <turbojpeg.h>
// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jpeglib.h>
#include <libexif/exif-data.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

constexpr J_COLOR_SPACE kNativeArgbRows = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
constexpr TJPF kNativeXrgb = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

void writeError(char* error, size_t size, const char* text) {
  if (error && size > 0) std::snprintf(error, size, "%s", text);
}

struct ErrorManager {
  jpeg_error_mgr mgr{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

int orientationOf(const uint8_t* app1, size_t size) {
  if (!app1 || size < 6 || size > 0xFFFF) return 1;
  ExifData* exif = exif_data_new();
  if (!exif) return 1;
  // Read what is there; libexif would otherwise add the tags the standard asks for, with made-up values.
  exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(exif, app1, static_cast<unsigned int>(size));
  int value = 1;
  const ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2 && entry->data) {
    const int tag = exif_get_short(entry->data, exif_data_get_byte_order(exif));
    if (tag >= 1 && tag <= 8) value = tag;
  }
  exif_data_unref(exif);
  return value;
}

}  // namespace

// Everything libjpeg touches lives here, on the heap and outside the frames that call setjmp, so that a
// longjmp out of the library skips no destructor.
struct PellimoreJpegDecoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager error;
  jpeg_progress_mgr progress{};
  int maxScans = 0;
  bool created = false;
};

namespace {

PellimoreJpegDecoder& decoderOf(j_common_ptr cinfo) { return *static_cast<PellimoreJpegDecoder*>(cinfo->client_data); }

[[noreturn]] void jpegFail(j_common_ptr cinfo) {
  ErrorManager& error = decoderOf(cinfo).error;
  (*cinfo->err->format_message)(cinfo, error.message);
  std::longjmp(error.jump, 1);
}

// A warning (such as a premature end of the data) fails the decode: half a photo is not the photo.
void jpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0) jpegFail(cinfo);
}

// A progressive image of endless scans would walk the whole image again for each of them.
void jpegProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  PellimoreJpegDecoder& decoder = decoderOf(cinfo);
  if (d->is_decompressor && d->input_scan_number > decoder.maxScans) {
    std::snprintf(decoder.error.message, sizeof decoder.error.message, "more than %d scans", decoder.maxScans);
    std::longjmp(decoder.error.jump, 1);
  }
}

// The orientation in the first EXIF segment, 1 when there is none.
int savedOrientation(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
      return orientationOf(m->data, m->data_length);
  return 1;
}

int failed(PellimoreJpegDecoder& d, char* error, size_t size) {
  writeError(error, size, d.error.message);
  return 1;
}

// Each entry below calls setjmp itself and holds nothing with a destructor, as libjpeg may leave it by
// longjmp; the decoder's state lives in PellimoreJpegDecoder.
[[gnu::noinline]] int readHeader(PellimoreJpegDecoder& d, FILE* file, const uint8_t* bytes, size_t size,
                                 PellimoreJpegHeader* header, char* error, size_t errorSize) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  if (setjmp(d.error.jump)) return failed(d, error, errorSize);
  jpeg_create_decompress(&cinfo);
  d.created = true;
  // Set only now: jpeg_create_decompress clears every field but the error manager and client_data.
  cinfo.progress = &d.progress;
  if (file)
    jpeg_stdio_src(&cinfo, file);
  else
    jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  *header = PellimoreJpegHeader{int(cinfo.image_width), int(cinfo.image_height), cinfo.num_components,
                                jpeg_has_multiple_scans(&cinfo) ? 1 : 0, savedOrientation(cinfo)};
  return 0;
}

void decoderClose(PellimoreJpegDecoder* d) {
  if (!d) return;
  if (d->created) jpeg_destroy_decompress(&d->cinfo);
  delete d;
}

int decoderOpen(FILE* file, const uint8_t* bytes, size_t size, int maxScans, PellimoreJpegHeader* header,
                PellimoreJpegDecoder** decoder, char* error, size_t errorSize) {
  if (!decoder || !header || (!file && !bytes && size > 0)) {
    writeError(error, errorSize, "nothing to decode");
    return 1;
  }
  *decoder = nullptr;
  auto* d = new (std::nothrow) PellimoreJpegDecoder;
  if (!d) {
    writeError(error, errorSize, "out of memory");
    return 1;
  }
  d->maxScans = maxScans;
  d->cinfo.client_data = d;
  d->cinfo.err = jpeg_std_error(&d->error.mgr);
  d->error.mgr.error_exit = [](j_common_ptr cinfo) { jpegFail(cinfo); };
  d->error.mgr.emit_message = jpegMessage;
  d->progress.progress_monitor = jpegProgress;
  if (readHeader(*d, file, bytes, size, header, error, errorSize) != 0) {
    decoderClose(d);
    return 1;
  }
  *decoder = d;
  return 0;
}

[[gnu::noinline]] int decoderScale(PellimoreJpegDecoder* d, int eighths, int* width, int* height, char* error,
                                   size_t errorSize) {
  if (setjmp(d->error.jump)) return failed(*d, error, errorSize);
  d->cinfo.scale_num = unsigned(eighths < 1 ? 1 : eighths > 8 ? 8 : eighths);
  d->cinfo.scale_denom = 8;
  d->cinfo.out_color_space = kNativeArgbRows;
  jpeg_calc_output_dimensions(&d->cinfo);
  *width = int(d->cinfo.output_width);
  *height = int(d->cinfo.output_height);
  return 0;
}

[[gnu::noinline]] int decoderStart(PellimoreJpegDecoder* d, char* error, size_t errorSize) {
  if (setjmp(d->error.jump)) return failed(*d, error, errorSize);
  jpeg_start_decompress(&d->cinfo);
  return 0;
}

[[gnu::noinline]] int decoderReadRow(PellimoreJpegDecoder* d, uint32_t* row, char* error, size_t errorSize) {
  if (setjmp(d->error.jump)) {
    failed(*d, error, errorSize);
    return -1;
  }
  if (d->cinfo.output_scanline >= d->cinfo.output_height) return 0;
  JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
  return jpeg_read_scanlines(&d->cinfo, rows, 1) == 1 ? 1 : 0;
}

[[gnu::noinline]] int decoderFinish(PellimoreJpegDecoder* d, char* error, size_t errorSize) {
  if (setjmp(d->error.jump)) return failed(*d, error, errorSize);
  jpeg_finish_decompress(&d->cinfo);
  return 0;
}

int exifOrientation(const uint8_t* app1, size_t size) { return orientationOf(app1, size); }

int encode(const uint32_t* argb, int width, int height, int quality, PellimoreJpegSink sink, void* context,
           char* error, size_t errorSize) {
  if (!argb || width <= 0 || height <= 0 || !sink) {
    writeError(error, errorSize, "nothing to encode");
    return 1;
  }
  if (width > (1 << 28) / 4) {  // its rows' length in bytes is an int
    writeError(error, errorSize, "the image is too wide to encode");
    return 1;
  }
  tjhandle tj = tjInitCompress();
  if (!tj) {
    writeError(error, errorSize, tjGetErrorStr2(nullptr));
    return 1;
  }
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // The colour channels are taken as they are: premultiplied, a transparent pixel comes out black.
  const int rc = tjCompress2(tj, reinterpret_cast<const unsigned char*>(argb), width, width * 4, height, kNativeXrgb,
                             &jpeg, &size, TJSAMP_420, quality, 0);
  int result = 0;
  if (rc != 0 || !jpeg) {
    writeError(error, errorSize, tjGetErrorStr2(tj));
    result = 1;
  } else if (sink(context, jpeg, size) != 0) {
    writeError(error, errorSize, "the encoded image could not be kept");
    result = 1;
  }
  tjFree(jpeg);
  tjDestroy(tj);
  return result;
}

constexpr PellimoreJpegApi kApi{PELLIMORE_JPEG_ABI_VERSION, decoderOpen,  decoderScale,    decoderStart, decoderReadRow,
                                decoderFinish,              decoderClose, exifOrientation, encode};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PellimoreJpegApi* pellimore_jpeg_entry(void) { return &kApi; }

static_assert(std::is_same_v<decltype(&pellimore_jpeg_entry), PellimoreJpegEntry>);
