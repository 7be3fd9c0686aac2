// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The photo picker: presented over a controller, it offers the album's photos that can be decoded,
// newest first; a pick reports the decoded image to its delegate; its own cancel closes it and changes nothing else.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/toolkit/PhotoLibrary.h"
#include "platform/toolkit/PickerSheet.h"
#include "platform/core/Result.h"

namespace kit {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

using EditingInfo = std::map<std::string, std::string>;

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerController_didFinishPickingImage_editingInfo(ImagePickerController& picker,
                                                                       const Image& image,
                                                                       const EditingInfo& editingInfo) = 0;
};

class ImagePickerController final : public PickerSheet {
 public:
  [[nodiscard]] std::string modalKind() const override { return "photos"; }
  void setDelegate(ImagePickerControllerDelegate* delegate) { m_delegate = delegate; }
  void setSourceType(ImagePickerSourceType type);
  [[nodiscard]] ImagePickerSourceType sourceType() const { return m_source; }

  ImagePickerController() = default;
  ~ImagePickerController() override;
  ImagePickerController(const ImagePickerController&) = delete;
  ImagePickerController& operator=(const ImagePickerController&) = delete;

  // The album's photo files that can be shown, newest first (from the album's index when the source is
  // set, then as it is brought up to date: Platform::photoLibrary()).
  [[nodiscard]] const PhotoList& photos() const { return *m_photos; }
  // The album is still being looked at.
  [[nodiscard]] bool loading() const { return m_loading; }
  // More of the album is known: it shows that instead.
  void offer(std::shared_ptr<const PhotoList> photos, bool loading);
  // The user picks `file`: decoded and reported to the delegate. A file that cannot be decoded changes
  // nothing: the Error, also logged as a notice, says why.
  Result<void> pick(const std::filesystem::path& file);
  void cancel() override;
  [[nodiscard]] float contentHeight() const override;
  void tapList(Point p, float scroll) override;

 private:
  ImagePickerControllerDelegate* m_delegate = nullptr;  // not owned
  ImagePickerSourceType m_source = ImagePickerSourceType::PhotoLibrary;
  void letGo();
  std::shared_ptr<const PhotoList> m_photos = std::make_shared<const PhotoList>();
  PhotoLibrary* m_library = nullptr;  // the album it opened, until it lets go of it
  bool m_loading = false;
};

}  // namespace kit
