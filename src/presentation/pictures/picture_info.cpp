#include "presentation/pictures/picture_info.h"

namespace lantern {

// No picture is shown yet anywhere: every request finds none.
int32_t PictureInfo(Runtime&, int32_t, int32_t) { return -1; }

}  // namespace lantern
