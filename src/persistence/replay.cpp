/*
 * Records and replays per-frame input bytes in a ReplayLog. Recording keeps one pending run
 * (`currentByte`, `runLength`) and appends it as an entry when the input changes, when the run
 * reaches kReplayMaxRun, or on FlushRun and MarkSaveCheckpoint. Playback walks the entries with
 * `cursor` and `offset`, returning each run's byte once per frame of the run. BeginReplayCycle
 * either seeds the runtime generator from the log or starts a fresh recording. RuntimeReplay
 * forwards the input layer's hooks to these functions on the runtime's log.
 */
#include "persistence/replay.h"

#include "data/game_text_format.h"
#include "platform/reporter.h"
#include "platform/text.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// A full log takes nothing more, so that every save of it still loads.
void Append(ReplayLog& log, ReplayEntry e) {
  if (log.entries.size() < kReplayMaxEntries) log.entries.push_back(e);
}

// Counts the frames already in entries plus those of the pending run, so a long pending run cannot
// carry the log past kReplayMaxFrames.
bool Full(const ReplayLog& log) { return log.entries.Frames() + log.runLength >= kReplayMaxFrames; }

}  // namespace

void StartRecording(ReplayLog& log, uint32_t randomState) {
  log = ReplayLog{};
  Append(log, {kReplayStartSeed, static_cast<int32_t>(randomState)});
}

void RecordFrame(ReplayLog& log, uint8_t input) {
  if (Full(log)) return;
  if (input == log.currentByte) {
    // A run reaching kReplayMaxRun is written out and restarted at zero with the same byte, so
    // longer stretches become several full-length entries.
    if (++log.runLength >= kReplayMaxRun) {
      Append(log, {kReplayMaxRun, input});
      log.runLength = 0;
    }
    return;
  }
  // A different byte closes the pending run. On the first frame `runLength` is 0, so nothing is
  // appended.
  if (log.runLength > 0) Append(log, {static_cast<uint8_t>(log.runLength), log.currentByte});
  log.currentByte = input;
  log.runLength = 1;
}

void FlushRun(ReplayLog& log) {
  if (log.runLength > 0) Append(log, {static_cast<uint8_t>(log.runLength), log.currentByte});
  // After a flush a 0 input joins a new run through the equal-byte branch.
  log.currentByte = 0;
  log.runLength = 0;
}

void MarkSaveCheckpoint(ReplayLog& log, uint32_t randomState) {
  FlushRun(log);
  Append(log, {kReplayCheckpoint, static_cast<int32_t>(randomState)});
}

uint8_t PlayFrame(ReplayLog& log, uint32_t randomState, Reporter* reporter, bool& endRequested) {
  // Codes below kReplayStartSeed are runs, and each returns its byte `code` times. Seed and
  // checkpoint entries are passed over within the same call.
  for (; log.cursor < log.entries.size(); ++log.cursor, log.offset = log.entries.Next(log.offset)) {
    const ReplayEntry e = log.entries.At(log.offset);
    if (e.code < kReplayStartSeed) {
      if (log.playedOfRun < e.code) {
        ++log.playedOfRun;
        ++log.playedFrames;
        return static_cast<uint8_t>(e.value);
      }
      log.playedOfRun = 0;
    } else if (e.code == kReplayCheckpoint && log.cursor > 9 && static_cast<uint32_t>(e.value) != randomState) {
      if (reporter) {
        reporter->ErrorNotice(FormatGameText(LANTERN_SJIS("乱数シードが違います 保存=%d 現在=%d"), e.value,
                                             static_cast<int32_t>(randomState)),
                              {});
      }
    }
  }
  if (reporter) reporter->ErrorNotice(LANTERN_SJIS("リプレイデータが終了しました"), {});
  endRequested = true;
  // Frames past the end still count and play as input 0.
  ++log.playedFrames;
  return 0;
}

bool ReplayStartSeed(const ReplayLog& log, uint32_t& seed) {
  // Only the first entry is considered a start seed.
  if (log.entries.empty() || log.entries.front().code != kReplayStartSeed) return false;
  seed = static_cast<uint32_t>(log.entries.front().value);
  return true;
}

uint32_t RandomState(Runtime& rt) {
  // Passes the clock's milliseconds, or 0 without a clock, to the read call.
  return rt.random(GameRandom::kRead, 0, rt.kit.clock ? rt.kit.clock->Millis() : 0);
}

void BeginReplayCycle(Runtime& rt) {
  uint32_t seed = 0;
  // While playing, the loaded log is kept and only the generator is set.
  if (rt.replayFlags.playing && ReplayStartSeed(rt.replay, seed)) {
    rt.random(GameRandom::kSet, seed, 0);
    return;
  }
  // Clears `playing` and `endRequested`, so a log without a start seed stops playback and is
  // replaced by a new recording.
  rt.replayFlags = ReplayFlags{};
  StartRecording(rt.replay, RandomState(rt));
}

bool RuntimeReplay::Playing() const { return rt_.replayFlags.playing; }
bool RuntimeReplay::EndRequested() const { return rt_.replayFlags.endRequested; }
void RuntimeReplay::RecordFrame(uint8_t input) { lantern::RecordFrame(rt_.replay, input); }
uint8_t RuntimeReplay::PlayFrame() {
  return lantern::PlayFrame(rt_.replay, RandomState(rt_), rt_.reporter, rt_.replayFlags.endRequested);
}

}  // namespace lantern
