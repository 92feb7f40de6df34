// Outcome of reading a game data file at start-up. Readers never end the
// process themselves: a fatal result carries the exit status that the
// start-up code turns into the end of the program.
#pragma once

namespace lantern {

enum class LoadStatus {
  Ok,       // read (possibly with a notice about damage; play goes on)
  Refused,  // the file was refused; the target keeps what it held
  Fatal,    // the program must end with `exitStatus` (the message was shown)
};

struct LoadResult {
  LoadStatus status = LoadStatus::Ok;
  int exitStatus = 0;

  bool Ok() const { return status == LoadStatus::Ok; }
  bool IsFatal() const { return status == LoadStatus::Fatal; }
  static LoadResult Success() { return {LoadStatus::Ok, 0}; }
  static LoadResult Refusal() { return {LoadStatus::Refused, 0}; }
  static LoadResult FatalExit(int status) { return {LoadStatus::Fatal, status}; }
};

}  // namespace lantern
