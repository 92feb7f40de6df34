// Game.ini parsing on arbitrary bytes: must never crash or overflow.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/launch_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  lantern::LaunchSettings s = lantern::ParseLaunchSettings(text);
  // Single-digit keys can only read 0..9 (sound 3 when absent).
  if (s.softMode < 0 || s.softMode > 9 || s.windowMode < 0 || s.windowMode > 9 || s.frameSkip < 0 ||
      s.frameSkip > 9)
    __builtin_trap();
  return 0;
}
