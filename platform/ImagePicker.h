#pragma once
// The photo picker: presented over a controller, it offers the album's photos that can be decoded,
// newest first; a pick reports the decoded image to its delegate; its own cancel closes it and changes nothing else.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Image.h"
#include "PickerSheet.h"
#include "Result.h"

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

  // The album's photo files, newest first (listed when the source is set).
  [[nodiscard]] const std::vector<std::filesystem::path>& photos() const { return m_photos; }
  // The user picks `file`: decoded and reported to the delegate. A file that cannot be decoded changes
  // nothing: the Error, also logged as a notice, says why.
  Result<void> pick(const std::filesystem::path& file);
  void cancel() override;
  [[nodiscard]] float contentHeight() const override;
  void tapList(Point p, float scroll) override;

 private:
  ImagePickerControllerDelegate* m_delegate = nullptr;  // not owned
  ImagePickerSourceType m_source = ImagePickerSourceType::PhotoLibrary;
  std::vector<std::filesystem::path> m_photos;
};

}  // namespace kit
