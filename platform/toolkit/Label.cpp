// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Label.h"

namespace kit {

Label Label::make(Rect frame) { return makeView<Label>(frame); }

}  // namespace kit
