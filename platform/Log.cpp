#include "Log.h"

#include <iostream>
#include <string>

#include "Platform.h"

namespace kit {

void NSLog(std::string_view text) {
  std::string line(text);
  std::cerr << line << '\n';
  if (Platform::exists()) Platform::current().observer().logged(line);
}

}  // namespace kit
