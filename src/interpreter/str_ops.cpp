/*
 * Pure helpers cut a text at its first LF or first Shift-JIS character, and convert between CR LF
 * file bytes and LF texts. ReadGameTextFile chains FileLayer::ResolveLoose, ReadWholeFile and
 * TextFromFileBytes. ListGameFolder resolves the folder the same way, converts entry names from
 * UTF-8 to Shift-JIS and joins them with LF.
 */
#include "interpreter/str_ops.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace lantern {

TextSplit SplitFirstLine(std::string_view text) {
  size_t br = text.find('\n');
  if (br == std::string_view::npos) return {std::string(text), {}};
  return {std::string(text.substr(0, br)), std::string(text.substr(br + 1))};
}

TextSplit SplitFirstCharacter(std::string_view text) {
  // A lead byte that ends the text is clamped to what exists: the one-byte text 0x82 gives a head
  // of one byte and an empty rest.
  size_t n = !text.empty() && IsSjisLeadByte(static_cast<unsigned char>(text[0])) ? 2 : 1;
  n = std::min(n, text.size());
  return {std::string(text.substr(0, n)), std::string(text.substr(n))};
}

std::string TextFromFileBytes(std::string_view bytes) {
  // Without a zero byte `find` gives npos and the whole input is kept.
  bytes = bytes.substr(0, bytes.find('\0'));
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out.push_back(bytes[i]);
  }
  return out;
}

std::string TextToFileBytes(std::string_view text) {
  std::string out;
  // The extra sixteenth is a guess at the CRs to be inserted.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

bool ReadGameTextFile(const FileLayer& files, std::string_view gamePath, std::string& out) {
  auto path = files.ResolveLoose(gamePath);
  if (!path) return false;
  auto bytes = ReadWholeFile(*path);
  if (!bytes) return false;
  out = TextFromFileBytes(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return true;
}

std::string ListGameFolder(const FileLayer& files, std::string_view gamePath) {
  auto dir = files.ResolveLoose(gamePath);
  if (!dir) return {};
  std::error_code ec;
  std::filesystem::directory_iterator it(*dir, ec), end;
  if (ec) return {};
  std::vector<std::string> names;
  for (; it != end; it.increment(ec)) {
    // An error partway through ends the listing but keeps the names gathered so far.
    if (ec) break;
    names.push_back(Utf8ToSjis(it->path().filename().string()));
  }
  // The disk gives no stable order; a case-blind sort keeps runs repeatable.
  auto fold = [](std::string s) {
    for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return s;
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    std::string fa = fold(a), fb = fold(b);
    // Names equal under folding are ordered by their raw bytes, so "A.txt" comes before "a.txt".
    return fa != fb ? fa < fb : a < b;
  });
  std::string listing;
  for (size_t i = 0; i < names.size(); ++i) {
    // No trailing LF, and a folder with no entries gives an empty text.
    if (i > 0) listing.push_back('\n');
    listing += names[i];
  }
  return listing;
}

}  // namespace lantern
