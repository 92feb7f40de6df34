/*
 * Runs one HTTP download at a time into a partial file below the game folder, and mirrors its
 * progress into the engine values scripts read. StartDownload checks the address's file name and
 * the folder, makes the folder, opens the file and starts the transfer, whose pieces are appended
 * to the file. UpdateDownload then polls once per frame, refreshing counts and speed, and on
 * completion commits the file and may read it into a string variable. Failures go through
 * FailDownload, which closes the transfer, discards the file, sets status -1 and shows the notice.
 */
#include "download/download.h"

#include <algorithm>
#include <climits>

#include "data/game_text_format.h"
#include "platform/text.h"
#include "runtime/runtime.h"
#include "variables/variable_access.h"
#include "variables/frame_rate.h"

namespace lantern {
namespace {

// Saturates rather than wraps: a 5,000,000,000-byte count shows as INT32_MAX.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Without a clock every elapsed time is 0, so UpdateDownloadSpeed never gets a window with time
// passed.
uint32_t Now(Runtime& rt) { return rt.kit.clock ? rt.kit.clock->Millis() : 0; }

// Scripts read the state through system variables 43–48.
void Publish(Runtime& rt) {
  const DownloadState& s = rt.download.state;
  rt.engine.download = {Clamp32(s.received), Clamp32(s.total), Clamp32(s.speed),
                        Clamp32(s.elapsedMs), Clamp32(s.remainingSeconds), s.status};
}

// Game paths use backslashes; an empty folder means the game folder itself.
std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  out += '\\';
  out += name;
  return out;
}

// Characters no part of a file or folder name may hold, beside control
// characters: separators, the drive and stream colon, and the ones Windows
// refuses, so a game's folder stays portable.
bool IsReservedByte(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
         c == '<' || c == '>' || c == '|';
}

bool IsDeviceName(std::string_view name) {
  // Only the part before the first dot counts, upper-cased in ASCII, so "con.txt" and "Com3.log"
  // are refused while "COM0" is not.
  std::string stem(name.substr(0, name.find('.')));
  for (char& c : stem)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view d : kDevices)
    if (stem == d) return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// A single name part, Shift-JIS aware (a trail byte may be 0x5C or 0x7C).
bool IsSafePart(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  for (size_t i = 0; i < part.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(part[i]);
    // The trail byte is skipped unchecked so that a trail 0x5C is not taken for a backslash; a
    // lead byte at the very end is checked as a byte of its own.
    if (IsSjisLeadByte(c) && i + 1 < part.size()) {
      ++i;
      continue;
    }
    if (IsReservedByte(c)) return false;
  }
  return !IsDeviceName(part);
}

// The notice texts of the transfer.
std::string NameAndUrl(std::string_view format, const DownloadState& s) {
  return FormatGameText(std::string(format), s.fileName.c_str(), s.url.c_str());
}
std::string NameAndHandle(std::string_view format, const DownloadState& s) {
  return FormatGameText(std::string(format), s.fileName.c_str(), s.handle);
}

void Log(Runtime& rt, const std::string& utf8) {
  if (rt.download.log) rt.download.log->Write("download: " + utf8);
}

void Fail(Runtime& rt, std::string_view message, std::string reason) {
  // Logs before FailDownload and keeps the reason in lastError; the message goes to the notice.
  Log(rt, "failed, " + reason + " (" + SjisToUtf8(rt.download.state.url) + ")");
  rt.download.state.lastError = std::move(reason);
  FailDownload(rt, message);
}

// The complete body takes its name in the destination folder, is read into
// the variable when one is given, and is removed again when asked.
void Finish(Runtime& rt) {
  DownloadState& s = rt.download.state;
  const std::string dest = JoinPath(s.folder, s.fileName);
  // Commit gives the partial file its final name; until then the destination name is not written.
  WriteResult put = rt.download.file.Commit();
  if (!put.ok)
    return Fail(rt, FormatGameText(LANTERN_SJIS("ダウンロードしたファイルを %s に書き込めませんでした"), dest.c_str()),
                put.error);
  if (s.variable > 0) {
    const auto path = rt.files.WritePath(dest);
    const auto body = path ? ReadWholeFile(*path) : std::nullopt;
    if (!body) return Fail(rt, LANTERN_SJIS("ダウンロードしたデータが見つかりません"), "the received file is gone");
    // The variable receives the text only up to the first zero byte of the body.
    const auto end = std::find(body->begin(), body->end(), uint8_t{0});
    WriteString(rt, s.variable, std::string_view(reinterpret_cast<const char*>(body->data()),
                                                 static_cast<size_t>(end - body->begin())));
  }
  if (s.deleteAfterRead) rt.files.RemoveFile(dest);
  Log(rt, "finished, " + std::to_string(s.received) + " bytes into " + SjisToUtf8(dest) +
              (s.deleteAfterRead ? " (removed after reading)" : ""));
}

}  // namespace

std::string DownloadFileName(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const size_t slash = url.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash + 1 == url.size()) return "index.htm";
  return std::string(url.substr(slash + 1));
}

bool IsSafeDownloadName(std::string_view name) { return name.size() <= kMaxDownloadNameBytes && IsSafePart(name); }

bool DownloadFolderPath(std::string_view folder, std::string& out) {
  out.clear();
  if (folder.size() > kMaxDownloadFolderBytes) return false;
  // A leading backslash would make the folder absolute on the drive.
  if (!folder.empty() && folder[0] == '\\') return false;  // the root of a drive
  std::string part;
  auto flush = [&]() -> bool {
    if (part.empty()) return true;
    if (!IsSafePart(part)) return false;
    if (!out.empty()) out += '\\';
    out += part;
    part.clear();
    return true;
  };
  for (size_t i = 0; i < folder.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folder[i]);
    // A lead byte and its trail stay together, so a trail 0x5C does not split a part; "a\\\\b\\"
    // gives "a\b" because empty parts are skipped.
    if (IsSjisLeadByte(c) && i + 1 < folder.size()) {
      part += folder[i];
      part += folder[++i];
    } else if (c == '\\') {
      if (!flush()) return false;
    } else {
      part += static_cast<char>(c);
    }
  }
  return flush();
}

void UpdateDownloadSpeed(DownloadState& s) {
  // samples[0] is the newest; nothing changes until 1000 ms have passed since it.
  if (s.sampleCount > 0 && s.elapsedMs - s.samples[0].elapsedMs < 1000) return;
  // The oldest of up to five samples, so speed averages over the last few seconds.
  const DownloadSample& oldest = s.samples[static_cast<size_t>(std::max(s.sampleCount - 1, 0))];
  const int64_t dt = s.elapsedMs - oldest.elapsedMs;
  if (dt <= 0) return;
  // From {0, 0} to 300000 bytes at 1500 ms the speed is 200000 bytes/s; with a total of 1000000
  // the remaining time is 700000 / 200000 = 3 s.
  s.speed = (s.received - oldest.bytes) * 1000 / dt;
  for (size_t i = s.samples.size() - 1; i > 0; --i) s.samples[i] = s.samples[i - 1];
  s.samples[0] = {s.received, s.elapsedMs};
  s.sampleCount = std::min<int>(s.sampleCount + 1, static_cast<int>(s.samples.size()));
  // Integer seconds; a speed of 0 divides by 1.
  s.remainingSeconds = std::max<int64_t>(s.total - s.received, 0) / std::max<int64_t>(s.speed, 1);
}

bool StartDownload(Runtime& rt, std::string_view url, std::string_view folder, bool deleteAfterRead,
                   int32_t variable) {
  Download& d = rt.download;
  if (d.state.active) return false;
  DownloadState& s = d.state;
  // The handle counts up across transfers because it is saved before the reset.
  const int32_t handle = s.handle + 1;
  s = DownloadState{};
  s.handle = handle;
  s.active = true;
  s.deleteAfterRead = deleteAfterRead;
  s.url.assign(url);
  s.variable = variable;
  s.startMs = Now(rt);
  // Together with the zeroed samples this makes the first window start at 0 bytes and 0 ms.
  s.sampleCount = 1;  // the start: no bytes at elapsed 0

  s.fileName = DownloadFileName(url);
  // Fails through FailDownload directly, so this case is not logged and lastError stays empty.
  if (s.fileName.empty() && url.find('/') == std::string_view::npos) {
    FailDownload(rt, FormatGameText(LANTERN_SJIS("URLのファイル名がありません => %s"), s.url.c_str()));
    return true;
  }
  if (!IsSafeDownloadName(s.fileName)) {
    Fail(rt, FormatGameText(LANTERN_SJIS("ダウンロードするファイルの名前 %s は使えません"), s.fileName.c_str()),
         "the file name of the address would leave the folder or is not a valid name");
    return true;
  }
  if (!DownloadFolderPath(folder, s.folder)) {
    const std::string shown(folder);
    Fail(rt, FormatGameText(LANTERN_SJIS("ダウンロード先のフォルダ %s は使えません"), shown.c_str()),
         "the destination folder would leave the game folder or is not a valid name");
    return true;
  }
  // The folder exists from the start, as the command made it; a link that
  // leads out of the game folder is refused here.
  if (!s.folder.empty()) {
    WriteResult made = rt.files.CreateFolder(s.folder);
    if (!made.ok) {
      Fail(rt, FormatGameText(LANTERN_SJIS("ダウンロード先のフォルダ %s は使えません"), s.folder.c_str()), made.error);
      return true;
    }
  }
  if (variable > 0 && rt.reporter) rt.reporter->ErrorNotice(std::to_string(variable), "");
  const std::string dest = JoinPath(s.folder, s.fileName);
  std::string why;
  const auto destPath = rt.files.WritePath(dest, &why);
  WriteResult opened = destPath ? d.file.Open(*destPath) : WriteResult{false, why};
  if (!opened.ok) {
    Fail(rt, FormatGameText(LANTERN_SJIS("ダウンロードしたファイルを %s に書き込めませんでした"), dest.c_str()),
         opened.error);
    return true;
  }

  HttpLimits limits;
  limits.maxBytes = d.settings.maxBytes;
  limits.timeoutSeconds = d.settings.timeoutSeconds;
  limits.caFile = d.settings.caFile;
  // Each received piece is appended to the partial file; the lambda holds a reference to d.file.
  if (!d.transfer.Start(url, limits, [&file = d.file](std::span<const uint8_t> piece) { return file.Append(piece); })) {
    Fail(rt, NameAndUrl(LANTERN_SJIS("ファイル %s のダウンロードに失敗しました URL=%s"), s), d.transfer.Error());
    return true;
  }
  s.status = 0;
  Log(rt, "started " + SjisToUtf8(s.url) + " into " + (s.folder.empty() ? "the game folder" : SjisToUtf8(s.folder)));
  Publish(rt);
  return true;
}

void UpdateDownload(Runtime& rt) {
  Download& d = rt.download;
  DownloadState& s = d.state;
  if (!s.active) return;
  // Headless runs keep time with the network: a frame of the virtual clock
  // lets the transfer take at most a frame's time.
  const int waitMs = rt.kit.headless ? NominalFrameMs(rt.frameDivider) : 0;
  switch (d.transfer.Poll(waitMs)) {
    case HttpState::InProgress:
      s.status = 0;
      s.received = d.transfer.Received();
      s.total = std::max<int64_t>(d.transfer.Total(), 0);
      // Unsigned 32-bit subtraction, so elapsed time stays right across a wrap of Millis.
      s.elapsedMs = static_cast<uint32_t>(Now(rt) - s.startMs);
      UpdateDownloadSpeed(s);
      break;
    case HttpState::Complete:
      // On completion the total becomes the byte count received, which also covers a server that
      // sent no size (shown as 0 while running).
      s.received = s.total = d.transfer.Received();
      d.transfer.Close();
      s.elapsedMs = static_cast<uint32_t>(Now(rt) - s.startMs);
      s.remainingSeconds = 0;
      s.active = false;
      s.status = 1;
      // Finish can still fail, which turns status 1 into -1.
      Finish(rt);
      break;
    case HttpState::Failed:
    // A transfer that went idle while the download was active counts as a failure.
    case HttpState::Idle:
      Fail(rt, NameAndHandle(LANTERN_SJIS("ファイル %s のダウンロードでエラーが発生しました %d"), s),
           d.transfer.Error());
      break;
  }
  // Published after each poll, so scripts see this frame's counts.
  Publish(rt);
}

void FailDownload(Runtime& rt, std::string_view message) {
  DownloadState& s = rt.download.state;
  s.status = -1;
  s.active = false;
  // The transfer is closed and the partial file discarded before the state is published, so the
  // next StartDownload begins from nothing.
  rt.download.transfer.Close();
  rt.download.file.Discard();
  Publish(rt);
  if (rt.reporter) rt.reporter->ErrorNotice(message, "");
}

}  // namespace lantern
