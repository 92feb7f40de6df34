// The download command: starts a file download from an address and into a
// folder that the script builds with text codes.
#include "download/download.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter.h"
#include "platform/text.h"
#include "presentation/text_codes.h"
#include "runtime/runtime.h"

namespace lantern {
namespace {

// The busy notice shows the address in at most 255 bytes, cut before a
// double-byte character rather than through it.
constexpr size_t kShownUrlBytes = 255;

std::string ShownUrl(std::string_view url) { return std::string(SjisPrefix(url, kShownUrlBytes)); }

StepResult StartDownloadCommand(Runtime& rt, Interpreter& in, const EventCommand& c) {
  auto expand = [&](size_t i) {
    return ToPlainText(ExpandTextCodes(rt, Str(c, i), in.mapEventNumber, in.commonEventNumber, in.mapNumber));
  };
  const std::string url = expand(0), folder = expand(1);
  if (!StartDownload(rt, url, folder, (Int(c, 1) & 1) != 0, Int(c, 2)) && rt.reporter) {
    rt.reporter->ErrorNotice(LANTERN_SJIS("前のインターネット接続が未終了です、以下のURLに接続できませんでした"),
                             ShownUrl(Str(c, 0)));
  }
  return StepResult::Continue;
}

constexpr CommandEntry kEntries[] = {
    {260, "StartDownload", StartDownloadCommand},
};

}  // namespace

std::span<const CommandEntry> DownloadCommands() { return kEntries; }

}  // namespace lantern
