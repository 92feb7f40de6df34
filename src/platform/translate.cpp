#include "platform/translate.h"

#include <libintl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>

// glibc's count of catalog changes; raising it makes gettext forget the
// translations it has looked up (the documented way to switch languages).
extern "C" int _nl_msg_cat_cntr;

namespace lantern {
namespace {

constexpr char kDomain[] = "lantern";
// Longer texts are not matched against the keys: every key is a line or a
// few, and a long game text inside a placeholder must not cost a search.
constexpr size_t kLongestMatched = 4096;

std::string Key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (char c : text)
    if (c != '\r') key += c;
  return key;
}

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

bool EscapedPercent(std::string_view s, size_t at) { return s[at] == '%' && at + 1 < s.size() && s[at + 1] == '%'; }

// One "%..." conversion: its length in `s` from `at` (at the '%'), 0 when none.
size_t SpecLength(std::string_view s, size_t at) {
  size_t i = at + 1;
  while (i < s.size() && std::strchr("-+ 0#", s[i])) ++i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  }
  while (i < s.size() && std::strchr("hlLqjzt", s[i])) ++i;
  if (i < s.size() && std::strchr("diouxXcs", s[i])) return i + 1 - at;
  return 0;
}

}  // namespace

// A key with placeholders, cut into literal pieces and conversions.
struct Translator::Pattern {
  struct Piece {
    char conversion = 0;  // 0: the literal `text`
    std::string text;
  };
  std::string key;
  std::vector<Piece> pieces;
  size_t literalBytes = 0;

  // Matches `text` from piece `p` at byte `at`; fills `values` in order.
  bool Match(std::string_view text, size_t p, size_t at, std::vector<std::string_view>& values) const {
    if (p == pieces.size()) return at == text.size();
    const Piece& piece = pieces[p];
    if (!piece.conversion) {
      return text.substr(at).starts_with(piece.text) && Match(text, p + 1, at + piece.text.size(), values);
    }
    if (piece.conversion == 's' || piece.conversion == 'c') {
      // Every end the rest can follow from; the next literal narrows them.
      const std::string* next = p + 1 < pieces.size() && !pieces[p + 1].conversion ? &pieces[p + 1].text : nullptr;
      for (size_t end = at; end <= text.size(); ++end) {
        if (next) {
          end = text.find(*next, end);
          if (end == std::string_view::npos) return false;
        }
        values.push_back(text.substr(at, end - at));
        if (Match(text, p + 1, end, values)) return true;
        values.pop_back();
      }
      return false;
    }
    size_t end = at;
    while (end < text.size() && text[end] == ' ') ++end;
    if (end < text.size() && text[end] == '-') ++end;
    const size_t digits = end;
    const bool hex = piece.conversion == 'x' || piece.conversion == 'X';
    while (end < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[end]))
                                     : std::isdigit(static_cast<unsigned char>(text[end]))))
      ++end;
    if (end == digits) return false;
    values.push_back(text.substr(at, end - at));
    if (Match(text, p + 1, end, values)) return true;
    values.pop_back();
    return false;
  }
};

Translator::Translator() = default;
Translator::~Translator() = default;

std::string PlayerLanguage(const std::function<const char*(const char*)>& env) {
  auto value = [&](const char* name) -> std::string {
    const char* v = env(name);
    return v ? v : "";
  };
  std::string lang = value("LANTERN_LANG");
  if (lang.empty()) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      lang = value(name);
      if (!lang.empty()) break;
    }
  }
  lang = lang.substr(0, lang.find(':'));  // LANGUAGE lists several
  lang = lang.substr(0, lang.find_first_of(".@"));
  if (lang.empty() || lang == "C" || lang == "POSIX") return "en";
  if (lang.starts_with("ja")) return "";
  return lang;
}

std::filesystem::path FindLocaleDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path dir = exe.parent_path();
  for (const std::filesystem::path& candidate : {dir / "locale", dir.parent_path() / "share" / "locale"}) {
    if (Exists(candidate / "en" / "LC_MESSAGES" / (std::string(kDomain) + ".mo"))) return candidate;
  }
  return {};
}

bool OpenPlayerLanguage(Translator& translator, std::string_view chosen, bool onlyWhenAsked) {
  const std::string choice(chosen);
  auto env = [&choice](const char* name) -> const char* {
    if (!choice.empty() && std::strcmp(name, "LANTERN_LANG") == 0) return choice.c_str();
    return std::getenv(name);
  };
  const char* asked = env("LANTERN_LANG");
  if (onlyWhenAsked && !(asked && *asked)) return translator.Open({}, {});
  return translator.Open(PlayerLanguage(env), FindLocaleDir());
}

bool Translator::Open(const std::string& language, const std::filesystem::path& localeDir) {
  active_ = false;
  if (language.empty() || localeDir.empty()) return false;
  // The catalogs are chosen by LANGUAGE, which gettext reads only under a
  // locale other than plain C; C.UTF-8 is always there and changes nothing
  // but the messages.
  if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) return false;
  const std::string list = language.starts_with("en") ? language : language + ":en";
  ::setenv("LANGUAGE", list.c_str(), 1);
  bindtextdomain(kDomain, localeDir.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  ++_nl_msg_cat_cntr;
  // Any key answers when a catalog was found.
  const std::string_view probe = RuntimeTextKeys().front();
  const std::string key(probe);
  active_ = dgettext(kDomain, key.c_str()) != key;
  return active_;
}

const std::vector<Translator::Pattern>& Translator::Patterns() const {
  if (patternsBuilt_) return patterns_;
  patternsBuilt_ = true;
  for (std::string_view key : RuntimeTextKeys()) {
    Pattern p;
    p.key = key;
    std::string literal;
    bool hasConversion = false;
    for (size_t i = 0; i < key.size();) {
      const bool percent = EscapedPercent(key, i);
      const size_t n = key[i] == '%' && !percent ? SpecLength(key, i) : 0;
      if (n == 0) {
        literal += key[i];
        i += percent ? 2 : 1;
        continue;
      }
      if (!literal.empty()) p.pieces.push_back({0, std::move(literal)});
      literal.clear();
      p.pieces.push_back({key[i + n - 1], {}});
      hasConversion = true;
      i += n;
    }
    if (!literal.empty()) p.pieces.push_back({0, std::move(literal)});
    if (!hasConversion) continue;
    for (const auto& piece : p.pieces) p.literalBytes += piece.text.size();
    patterns_.push_back(std::move(p));
  }
  // The most specific key first: "%s" alone must not swallow a longer key.
  std::stable_sort(patterns_.begin(), patterns_.end(),
                   [](const Pattern& a, const Pattern& b) { return a.literalBytes > b.literalBytes; });
  return patterns_;
}

std::string Translator::Translate(std::string_view text) const {
  if (!active_ || text.empty()) return {};
  const std::string key = Key(text);
  const char* exact = dgettext(kDomain, key.c_str());
  if (exact != key.c_str() && key != exact) return exact;
  if (key.size() > kLongestMatched) return {};
  std::vector<std::string_view> values;
  for (const Pattern& p : Patterns()) {
    values.clear();
    if (!p.Match(key, 0, 0, values)) continue;
    const std::string translated = dgettext(kDomain, p.key.c_str());
    if (translated == p.key) return {};
    // The values go into the translation's placeholders in their order.
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < translated.size();) {
      const bool percent = EscapedPercent(translated, i);
      const size_t n = percent ? 2 : translated[i] == '%' ? SpecLength(translated, i) : 0;
      if (percent) {
        out += '%';
      } else if (n > 0 && next < values.size()) {
        out += values[next++];
      } else {
        out += translated[i];
        ++i;
        continue;
      }
      i += n;
    }
    return out;
  }
  return {};
}

std::string Translator::WithTranslation(std::string_view text, std::string_view separator) const {
  std::string out(text);
  std::string translated = Translate(text);
  if (!translated.empty()) {
    out += separator;
    out += translated;
  }
  return out;
}

}  // namespace lantern
