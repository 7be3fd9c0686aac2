// SPDX-License-Identifier: GPL-3.0-or-later
// The background photo: picked from the saved-photos album, shown in the previews as picked and as the call
// background after a JPEG round trip, and stored as JPEG under "image" (written, never read).
#include "app/ViewController.h"
#include "platform/core/Log.h"
#include "platform/store/UserDefaults.h"

void ViewController::CHBG(Control*) {
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setDelegate(this);
  picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  presentModalViewController(picker, true);
}

void ViewController::imagePickerController_didFinishPickingImage_editingInfo(kit::ImagePickerController& picker,
                                                                             const kit::Image& image,
                                                                             const kit::EditingInfo&) {
  ui.BG.setImage(image);
  ui.Review1.setImage(image);
  ui.Review2.setImage(image);
  kit::Data jpeg = kit::ImageJPEGRepresentation(image, 0.9);
  if (jpeg.bytes.empty()) {
    // Storing nothing would lose the last photo: keep it, and the picked image as the background.
    kit::logNotice("could not encode the picked photo as JPEG; the stored photo is kept");
  } else {
    kit::UserDefaults& defaults = kit::UserDefaults::standardUserDefaults();
    defaults.setObject(jpeg, "image");
    defaults.synchronize();
    m_photo = jpeg;
    ui.BG.setImage(kit::Image::imageWithData(jpeg));
  }
  if (auto* parent = picker.parentViewController()) parent->dismissModalViewControllerAnimated(true);
  dismissModalViewControllerAnimated(true);
}
