// The picture image store, as the picture requests use it.
#pragma once

#include <string_view>

namespace lantern {

struct Runtime;
struct Picture;

/// Deletes every stored split of image `name` unless a picture other than
/// `except` (and not being removed) still uses it.
void ReleasePictureImage(Runtime& rt, std::string_view name, const Picture* except);

}  // namespace lantern
