#include "presentation/sound/sound_info.h"

namespace lantern {

// Nothing plays yet: no music, no background sound, no handles.
int32_t SoundInfo(Runtime&, int32_t) { return -1; }

}  // namespace lantern
