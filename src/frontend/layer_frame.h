// The player's layer in the frame loop: what its keys do each frame, the
// pacing fast-forward asks for, and the notice drawn over the frame shown.
#pragma once

#include <cstddef>

#include "platform/surface.h"

namespace lantern {

struct Runtime;

// Puts the player's input between the kit's devices and the game (once the
// kit is up; again after a kit change does nothing).
void AttachPlayerInput(Runtime& rt);

// After the frame's input was read: fast-forward on or off, a screenshot of
// the frame last drawn, notices for finished shots.
void UpdatePlayerLayer(Runtime& rt);

// Whether fast-forward runs this frame.
bool FastForwarding(const Runtime& rt);

// Presents `frame` with the layer's notice drawn over a copy of it, so that
// neither the game's frame nor a screenshot ever holds the notice.
void PresentWithPlayerLayer(Runtime& rt, const Surface& frame);

}  // namespace lantern
