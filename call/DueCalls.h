// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calls started and not yet rung, as kept in the settings store under "dueCalls" so that a call
// survives the app being closed: each with the time it is due (wall clock) and everything it rings with.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Data.h"
#include "platform/core/Result.h"

namespace call {

inline constexpr const char* kDueCallsKey = "dueCalls";

struct DueCall {
  long id = 0;              // unique among the calls due, so that a Cancel names one
  std::int64_t dueAt = 0;   // milliseconds since 1970, UTC
  std::string caller;       // as the call screens show it
  std::string ringtone;     // a name of the ringtone catalogue
  long style = 0;           // the call style's segment: 0 buttons, 1 slide
  kit::Data photo;          // the background's JPEG; empty for the built-in wallpaper
  std::string label = {};   // under the caller ("mobile", "Berlin"); not stored: a call of an earlier run finds it again
  bool operator==(const DueCall&) const = default;
};

// The stored form (JSON, the photo in base64) and back. A value that is not one gives an Error saying why.
kit::Data encodeDueCalls(const std::vector<DueCall>& calls);
kit::Result<std::vector<DueCall>> decodeDueCalls(const kit::Data& data);

// "14:32": the local time of day of a wall-clock time.
std::string localTimeOfDay(std::int64_t wallMillis);
// The one line that says which calls did not ring because the app was closed when they were due.
std::string missedCallsLine(const std::vector<DueCall>& missed);

}  // namespace call
