#include "ImagePicker.h"

#include "ImageCodec.h"
#include "Log.h"
#include "PhotoAlbum.h"
#include "Platform.h"
#include "SheetLayout.h"

namespace kit {

void ImagePickerController::setSourceType(ImagePickerSourceType type) {
  m_source = type;
  m_photos.clear();
  if (type == ImagePickerSourceType::Camera) return;  // no camera here: nothing to offer
  // Only what can be shown is offered; reading the headers keeps this quick for a large album.
  for (auto& file : listAlbumPhotos(Platform::current().config().photos))
    if (codec::probeFile(file)) m_photos.push_back(std::move(file));
}

Result<void> ImagePickerController::pick(const std::filesystem::path& file) {
  std::filesystem::path chosen = file;
  if (!file.has_parent_path()) {
    // A bare name is one of the album's photos.
    chosen = Platform::current().config().photos / file;
    for (const auto& photo : m_photos)
      if (photo.filename() == file) chosen = photo;
  }
  // Decoded once, at reduced size (a 12-Mpx JPEG by the decoder's own scaling): what the screen can show.
  const auto image =
      Image::fromFile(chosen, DecodeSize{kMaxPhotoDimension, kLargestPhotoDrawnWidth, kLargestPhotoDrawnHeight});
  if (!image) {
    Error refused("could not read the photo " + file.string() + ": " + image.error().message);
    logNotice(refused.message);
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

float ImagePickerController::contentHeight() const { return sheet::photoContentHeight(m_photos.size()); }

void ImagePickerController::tapList(Point p, float scroll) {
  // Copied: picking may close the sheet, and the list with it.
  const auto files = m_photos;
  // A photo that cannot be read stays in the list; the log has told the user.
  if (auto i = sheet::photoAt(files.size(), p, scroll)) (void)pick(files[*i]);
}

}  // namespace kit
