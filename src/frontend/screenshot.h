// Screenshots of the player's layer: the 640×480 frame as a PNG in
//   <pictures>/Lantern/<game title>/<date>_<time>.png
// written on a worker thread from a copy, so the game never waits for the
// disk.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/kit.h"
#include "platform/surface.h"

namespace lantern {

// The title as a folder name: path separators, control characters and a
// leading dot replaced by '_', cut to 100 bytes on a character boundary,
// "Untitled" when nothing is left.
std::string ScreenshotFolderName(std::string_view titleUtf8);

// `<pictures>/Lantern/<folder name>/YYYY-MM-DD_HH-MM-SS.png`; when `taken`
// says that name is used, "_2", "_3" … are added before ".png".
std::filesystem::path ScreenshotPath(const std::filesystem::path& pictures, std::string_view titleUtf8,
                                     const DateTime& when,
                                     const std::function<bool(const std::filesystem::path&)>& taken);

class ScreenshotWriter {
 public:
  struct Result {
    std::filesystem::path path;
    bool ok = false;
    std::string error;
  };

  ScreenshotWriter() = default;
  ~ScreenshotWriter();  // finishes the shots still queued
  ScreenshotWriter(const ScreenshotWriter&) = delete;
  ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

  // Queues `frame` (a copy) to be written to `path`, creating its folders.
  void Write(Surface frame, std::filesystem::path path);
  // Whether `path` is queued or was written by this writer.
  bool Claimed(const std::filesystem::path& path);
  // A finished shot, oldest first; nothing when none finished since.
  std::optional<Result> TakeResult();
  // Waits until every queued shot is written (tests, shutdown).
  void Flush();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::pair<Surface, std::filesystem::path>> queue_;
  std::deque<Result> results_;
  std::deque<std::filesystem::path> claimed_;  // the last few names, so two shots in one second differ
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace lantern
