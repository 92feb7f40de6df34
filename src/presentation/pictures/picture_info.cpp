/*
 * Forwards a script's picture-information query to the picture records held by the runtime.
 */
#include "presentation/pictures/picture_info.h"

#include "presentation/pictures/pictures.h"
#include "runtime/runtime.h"

namespace lantern {

int32_t PictureInfo(Runtime& rt, int32_t number, int32_t item) { return PictureInformation(rt.pictures, number, item); }

}  // namespace lantern
