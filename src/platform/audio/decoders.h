// The decoders behind OpenSoundStream, one per file kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lantern {

class MidiFont;
class SoundStream;

std::unique_ptr<SoundStream> OpenVorbisStream(std::vector<uint8_t> image, std::string& error);
std::unique_ptr<SoundStream> OpenMp3Stream(const std::vector<uint8_t>& image, std::string& error);
/// MIDI plays with the process's sound font (MidiFont::Shared) unless given
/// another.
std::unique_ptr<SoundStream> OpenMidiStream(std::vector<uint8_t> image, std::string& error,
                                            MidiFont* font = nullptr);

}  // namespace lantern
