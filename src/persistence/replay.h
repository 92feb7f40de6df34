// Replay recording: every frame's logical input is recorded as runs of equal
// input bytes, with the random generator's state at the start and at every
// save; a replay feeds the recorded input back frame by frame. The log is
// held in the save file's encoding (two bytes a run) and stops growing at
// kReplayMaxFrames frames or kReplayMaxEntries entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "persistence/save_format.h"
#include "input/input_state.h"

namespace lantern {

class Reporter;
struct Runtime;

/// The replay log: one live log, and one in every save.
struct ReplayLog {
  ReplayEntries entries;
  uint8_t currentByte = 0;  ///< recording: the input byte of the pending run
  int32_t runLength = 0;    ///< recording: frames in the pending run
  size_t cursor = 0;        ///< playback: index of the entry being played
  size_t offset = 0;        ///< playback: its byte offset in `entries`
  int32_t playedOfRun = 0;  ///< playback: frames of that entry played so far
  int64_t playedFrames = 0;
};

/// Lives for the whole run: a replay load sets them, the frame loop ends them.
struct ReplayFlags {
  bool playing = false;
  bool endRequested = false;
};

/// Empties the log and appends the start seed.
void StartRecording(ReplayLog& log, uint32_t randomState);
/// Adds one frame's input byte (bit 0 up, 1 down, 2 left, 3 right, 4–7 buttons 1–4).
void RecordFrame(ReplayLog& log, uint8_t input);
/// Appends the pending run, if any.
void FlushRun(ReplayLog& log);
/// Flushes the pending run and appends a checkpoint with the generator state.
void MarkSaveCheckpoint(ReplayLog& log, uint32_t randomState);
/// The next frame's input byte. Checkpoints past entry 9 are compared with
/// `randomState` (a mismatch is reported and play goes on); an exhausted log
/// reports its end and sets `endRequested`.
uint8_t PlayFrame(ReplayLog& log, uint32_t randomState, Reporter* reporter, bool& endRequested);

/// The start seed of a log, or false when the log does not begin with one
/// (such a log cannot be played back).
bool ReplayStartSeed(const ReplayLog& log, uint32_t& seed);

/// The runtime's replay hooks for the input update: records into `rt.replay`
/// or plays it back while `rt.replayFlags.playing`.
class RuntimeReplay : public InputReplay {
 public:
  explicit RuntimeReplay(Runtime& rt) : rt_(rt) {}
  bool Playing() const override;
  bool EndRequested() const override;
  void RecordFrame(uint8_t input) override;
  uint8_t PlayFrame() override;

 private:
  Runtime& rt_;
};

/// The random generator's state, read without advancing it.
uint32_t RandomState(Runtime& rt);

/// Start of a game cycle: a fresh recording, or, while a replay plays, the
/// generator set to the log's start seed.
void BeginReplayCycle(Runtime& rt);

}  // namespace lantern
