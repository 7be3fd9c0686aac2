// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/ImageView.h"

namespace kit {

ImageView ImageView::make(Rect frame) { return makeView<ImageView>(frame); }

}  // namespace kit
