// The file download: one HTTP transfer at a time, started by an event
// command and followed once per frame while the game goes on. The body is
// received into a temporary file in the destination folder below the game
// folder and takes its name there only when complete; it may then be read
// into a string variable. Progress and result are system variables 43–48.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/http_transfer.h"
#include "platform/log_file.h"
#include "platform/partial_file.h"

namespace lantern {

struct Runtime;

/// Limits of every download (command line: --download-limit, --download-timeout).
struct DownloadSettings {
  int64_t maxBytes = 64ll << 20;
  int timeoutSeconds = 300;
  std::string caFile;  // extra trusted certificates (PEM), for tests and private servers
};

/// File names from the address longer than this are refused, as are
/// destination folders longer than kMaxDownloadFolderBytes.
inline constexpr size_t kMaxDownloadNameBytes = 127;
inline constexpr size_t kMaxDownloadFolderBytes = 255;

struct DownloadSample {
  int64_t bytes = 0;
  int64_t elapsedMs = 0;
};

/// The values scripts see, and what the running transfer is for.
struct DownloadState {
  bool active = false;
  std::string url;         // Shift-JIS, as the command built it
  std::string fileName;    // from the address, checked
  std::string folder;      // game path of the destination folder ("" = the game folder)
  bool deleteAfterRead = false;
  int32_t variable = 0;    // string VariableId for the content; 0 or less: none
  int32_t status = 0;      // 0 running, 1 finished, -1 failed
  int64_t received = 0, total = 0, speed = 0, elapsedMs = 0, remainingSeconds = 0;
  uint32_t startMs = 0;
  int32_t handle = 0;      // number of this transfer in the run (shown in failure notices)
  std::array<DownloadSample, 5> samples{};
  int sampleCount = 0;
  std::string lastError;   // UTF-8 reason of the last failure, for the log
};

/// Kept for the whole run: a transfer goes on across a return to the title.
struct Download {
  DownloadSettings settings;
  DownloadState state;
  HttpTransfer transfer;
  PartialFile file;        // the body while it arrives
  LogFile* log = nullptr;  // test play: starts, ends and the reasons of failures
};

/// Sets up a transfer. false only when one is still active; a request that
/// fails at once (bad address, refused name or folder) is reported through
/// FailDownload and still returns true.
bool StartDownload(Runtime& rt, std::string_view url, std::string_view folder, bool deleteAfterRead,
                   int32_t variable);
/// Once per frame: follows the transfer and finishes it.
void UpdateDownload(Runtime& rt);
/// Status -1, idle again, and the error notice with `message`.
void FailDownload(Runtime& rt, std::string_view message);

/// The file name an address gives (query and fragment removed, "index.htm"
/// for a trailing "/"); empty when the address has no "/".
std::string DownloadFileName(std::string_view url);
/// Whether a file name may be written: not empty, "." or "..", no separator,
/// drive or stream colon, control or reserved character, no device name.
bool IsSafeDownloadName(std::string_view name);
/// The destination folder as a game path ("a\b"), or false when a part is
/// "." or "..", holds "/", ":" or a reserved character, or the folder is
/// absolute. Empty parts are skipped.
bool DownloadFolderPath(std::string_view folder, std::string& out);
/// Refreshes speed and remaining time from the sample window about once a
/// second (64-bit; a window without time passed changes nothing).
void UpdateDownloadSpeed(DownloadState& s);

}  // namespace lantern
