/*
 * Names screenshot files and writes them as PNGs on one worker thread, started by the first Write.
 * Write queues a frame and its path under mutex_, and Run pops it and writes it without holding
 * the lock. Each finished shot becomes a Result that TakeResult hands back in order. Claimed lets
 * the caller's taken check see names still queued, and the destructor drains the queue before
 * joining.
 */
#include "frontend/screenshot.h"

#include <algorithm>
#include <cstdio>

#include "platform/render/png_writer.h"

namespace lantern {
namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxFolderNameBytes = 100;
constexpr size_t kClaimedKept = 16;

}  // namespace

std::string ScreenshotFolderName(std::string_view title) {
  std::string name;
  for (char c : title) {
    const unsigned char u = static_cast<unsigned char>(c);
    name += (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c;
  }
  if (name.size() > kMaxFolderNameBytes) {
    // The cut backs up over UTF-8 continuation bytes so it lands on a character's first byte,
    // dropping a character that would otherwise be split.
    size_t cut = kMaxFolderNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // inside a UTF-8 character
    name.resize(cut);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  // A leading dot would make a hidden folder on Unix-like systems, so it becomes '_'. Trailing
  // spaces and dots were stripped just before.
  if (!name.empty() && name[0] == '.') name[0] = '_';
  return name.empty() ? "Untitled" : name;
}

fs::path ScreenshotPath(const fs::path& pictures, std::string_view title, const DateTime& t,
                        const std::function<bool(const fs::path&)>& taken) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  const fs::path folder = pictures / "Lantern" / ScreenshotFolderName(title);
  fs::path path = folder / (std::string(stamp) + ".png");
  // A second shot in the same second becomes ..._2.png, then _3, and the search stops at _999.
  for (int n = 2; taken(path) && n < 1000; ++n) path = folder / (std::string(stamp) + "_" + std::to_string(n) + ".png");
  return path;
}

ScreenshotWriter::~ScreenshotWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void ScreenshotWriter::Write(Surface frame, fs::path path) {
  {
    std::lock_guard lock(mutex_);
    claimed_.push_back(path);
    // Only the last 16 names are remembered, so the list stays bounded.
    if (claimed_.size() > kClaimedKept) claimed_.pop_front();
    queue_.emplace_back(std::move(frame), std::move(path));
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

bool ScreenshotWriter::Claimed(const fs::path& path) {
  std::lock_guard lock(mutex_);
  return std::find(claimed_.begin(), claimed_.end(), path) != claimed_.end();
}

std::optional<ScreenshotWriter::Result> ScreenshotWriter::TakeResult() {
  std::lock_guard lock(mutex_);
  if (results_.empty()) return std::nullopt;
  Result r = std::move(results_.front());
  results_.pop_front();
  return r;
}

void ScreenshotWriter::Flush() {
  std::unique_lock lock(mutex_);
  // The wait also checks busy_, because a shot already popped from the queue may still be being
  // written.
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void ScreenshotWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and every shot written
    auto [frame, path] = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    Result result{path, false, {}};
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    result.ok = WritePngFile(frame, path, false, &result.error);
    lock.lock();
    busy_ = false;
    results_.push_back(std::move(result));
    idle_.notify_all();
  }
}

}  // namespace lantern
