// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/JpegLibrary.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/media/jpeg/JpegModule.h"

namespace kit::codec {

namespace {

// Whether the address space has room for the module's libraries (about 2 MB of mappings): when the loader
// fails for want of it, its words say only that a segment could not be mapped.
bool roomForLibraries() {
  constexpr std::size_t kRoom = 16u << 20;
  void* at = ::mmap(nullptr, kRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (at == MAP_FAILED) return errno != ENOMEM;
  ::munmap(at, kRoom);
  return true;
}

}  // namespace

Result<const PellimoreJpegApi*> openJpegModule(const std::filesystem::path& file) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, Result<const PellimoreJpegApi*>> opened;
  std::lock_guard lock(mutex);
  if (auto it = opened.find(file); it != opened.end()) return it->second;
  auto open = [&]() -> Result<const PellimoreJpegApi*> {
    dlerror();
    // Kept to the end of the process: the decoders' tables are the module's own.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      // Its libraries could not be mapped for want of address space: that is memory running out, which
      // ends the run as any allocation that fails does, and is no answer to keep for the module.
      if (!roomForLibraries()) throw std::bad_alloc();
      const char* text = dlerror();
      const std::string why = text ? text : "unknown error";
      // The loader's text mostly begins with the file already.
      return fail("cannot load the JPEG module " + (why.starts_with(file.string()) ? why : file.string() + ": " + why));
    }
    auto entry = reinterpret_cast<PellimoreJpegEntry>(dlsym(handle, PELLIMORE_JPEG_ENTRY));
    const PellimoreJpegApi* api = entry ? entry() : nullptr;
    if (!api || api->abi_version != PELLIMORE_JPEG_ABI_VERSION || !api->decoder_open || !api->decoder_scale ||
        !api->decoder_start || !api->decoder_read_row || !api->decoder_finish || !api->decoder_close ||
        !api->exif_orientation || !api->encode) {
      dlclose(handle);
      return fail("the JPEG module " + file.string() + " is not one this build can use");
    }
    return api;
  };
  return opened.emplace(file, open()).first->second;
}

std::filesystem::path jpegModulePath() {
  return Bundle::moduleDirectory() / (std::string("pellimore_jpeg") + PELLIMORE_MODULE_SUFFIX);
}

Result<const PellimoreJpegApi*> jpegModule() {
  // Looked for once: an album of photos asks for it once a photo.
  static const Result<const PellimoreJpegApi*> shared = [] {
    auto module = openJpegModule(jpegModulePath());
    // From whichever thread met the first JPEG, so not to the host, which hears the main thread only.
    /* TRANSLATORS: %s says why the JPEG module could not be loaded (its file and the loader's words). */
    if (!module) logNoticeQuietly(Message("JPEG images cannot be read: %s", module.error().message));
    return module;
  }();
  return shared;
}

}  // namespace kit::codec
