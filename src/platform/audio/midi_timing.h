// The length of a standard MIDI file, read from its events and tempo changes
// without synthesizing it, so that a MIDI sound has a known length that does
// not depend on the sound font (nor on whether it has been loaded yet).
#pragma once

#include <cstdint>
#include <span>

namespace lantern {

/// Whether the image is a standard MIDI file we can time: the header chunk
/// with a division other than 0, then at least one whole track chunk.
bool LooksLikeMidi(std::span<const uint8_t> image);

/// The time of the last event of the longest track (its end-of-track event),
/// in microseconds, with tempo changes of every track applied to all of
/// them. A track that is cut or damaged ends at its last whole event.
/// -1 when the image is no MIDI file we can time. Saturates at 2^53.
int64_t MidiLengthMicros(std::span<const uint8_t> image);

}  // namespace lantern
