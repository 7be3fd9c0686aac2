#pragma once
// The platform log: one plain line of fixed text, to standard error and to the host.
#include <string_view>

namespace kit {

void NSLog(std::string_view text);

}  // namespace kit
