// The address checks every HTTP transfer makes, whichever client carries it
// (curl natively, the browser's fetch in the browser build).
#include "platform/http_transfer.h"

namespace lantern {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsHttpUrl(std::string_view url) { return StartsWithNoCase(url, "http://") || IsHttpsUrl(url); }

bool IsHttpsUrl(std::string_view url) { return StartsWithNoCase(url, "https://"); }

bool CheckHttpUrl(std::string_view url, std::string& error) {
  error.clear();
  if (IsHttpUrl(url)) return true;
  error = "only http:// and https:// addresses can be downloaded";
  return false;
}

}  // namespace lantern
