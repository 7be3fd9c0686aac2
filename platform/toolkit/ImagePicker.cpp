// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/ImagePicker.h"

#include <algorithm>
#include <cmath>

#include "platform/media/ImageCodec.h"
#include "platform/core/Log.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/SheetLayout.h"

namespace kit {

ImagePickerController::~ImagePickerController() { letGo(); }

void ImagePickerController::letGo() {
  // The platform that made the library may be gone (a picker kept past its launch).
  if (m_library && Platform::exists() && &Platform::current().photoLibrary() == m_library) m_library->close();
  m_library = nullptr;
}

void ImagePickerController::setSourceType(ImagePickerSourceType type) {
  m_source = type;
  letGo();
  m_photos = std::make_shared<const PhotoList>();
  m_loading = false;
  if (type == ImagePickerSourceType::Camera) return;  // no camera here: nothing to offer
  PhotoLibrary& library = Platform::current().photoLibrary();
  m_library = &library;
  m_photos = library.open();
  m_loading = library.updating();
}

void ImagePickerController::offer(std::shared_ptr<const PhotoList> photos, bool loading) {
  if (!m_library) return;  // not showing the album
  m_photos = photos ? std::move(photos) : std::make_shared<const PhotoList>();
  m_loading = loading;
  setNeedsDisplay();
}

Result<void> ImagePickerController::pick(const std::filesystem::path& file) {
  std::filesystem::path chosen = file;
  if (!file.has_parent_path()) {
    // A bare name is one of the album's photos.
    chosen = Platform::current().config().photos / file;
    for (std::size_t i = 0; i < m_photos->size(); ++i)
      if (m_photos->name(i) == file.native()) chosen = (*m_photos)[i];
  }
  // Decoded once, at reduced size (a 12-Mpx JPEG by the decoder's own scaling): what the screen can show,
  // the screen at 2x (640 x 960 pixels for 320 x 480 points), or at the scale a phone's display draws at.
  const Size screen = screenBounds().size;
  const float scale = std::clamp(Platform::current().observer().drawingScale(), 2.0f, 3.0f);
  const int width = std::max(kLargestPhotoDrawnWidth, static_cast<int>(std::ceil(screen.width * scale)));
  const int height = std::max(kLargestPhotoDrawnHeight, static_cast<int>(std::ceil(screen.height * scale)));
  const auto image = Image::fromFile(chosen, DecodeSize{kMaxPhotoDimension, width, height});
  if (!image) {
    /* TRANSLATORS: %1$s is the photo's file name, %2$s the reason. */
    const Message notice = Message("could not read the photo %s: %s", file.string(), image.error().message);
    Error refused(notice.english());
    logNotice(notice);
    return fail(std::move(refused));
  }
  // The delegate usually dismisses us from inside the callback: stay alive until it returns.
  const auto keepAlive = weak_from_this().lock();
  if (m_delegate) m_delegate->imagePickerController_didFinishPickingImage_editingInfo(*this, *image, EditingInfo{});
  return {};
}

void ImagePickerController::cancel() {
  const auto keepAlive = weak_from_this().lock();
  if (ViewControllerBase* parent = parentViewController()) parent->dismissModalViewControllerAnimated(true);
}

}  // namespace kit

namespace kit {

float ImagePickerController::contentHeight() const { return sheet::photoContentHeight(m_photos->size()); }

void ImagePickerController::tapList(Point p, float scroll) {
  // Held: picking may close the sheet, and the list with it.
  const auto files = m_photos;
  // A photo that cannot be read stays in the list; the log has told the user.
  if (auto i = sheet::photoAt(files->size(), p, scroll)) (void)pick((*files)[*i]);
}

}  // namespace kit
