// The runtime's own texts in the player's language. The catalogs are
// gettext's (domain "lantern", compiled from po/ at build time), keyed by the
// text as the runtime shows it: UTF-8, carriage returns dropped. The original
// text always stays what the runtime shows and records; a translation is only
// ever shown beside it. Game texts are never looked up.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

/// The language the player reads: LANTERN_LANG when set, else the locale
/// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG; the first one set). A code such as
/// "en" or "de_AT"; empty for Japanese, which needs no translation. An unset,
/// C or POSIX locale reads English. `env` is getenv, or a test's table.
std::string PlayerLanguage(const std::function<const char*(const char*)>& env);

/// Where the compiled catalogs are: `locale/` beside the program (the build
/// tree) or `share/locale` of the prefix it is installed under; empty when
/// neither holds the English catalog.
std::filesystem::path FindLocaleDir();

class Translator;

/// Opens `translator` for the language the player chose: `chosen` (the
/// settings' language or --lang, as LANTERN_LANG would give it) or, when it
/// is empty, LANTERN_LANG and then the locale. With `onlyWhenAsked`
/// (headless runs) the locale alone opens nothing. False, and the translator
/// inactive, when nothing is to be translated (Japanese, or no catalog).
bool OpenPlayerLanguage(Translator& translator, std::string_view chosen, bool onlyWhenAsked);

/// Every catalog key (generated from po/lantern.pot).
std::span<const std::string_view> RuntimeTextKeys();

class Translator {
 public:
  Translator();
  ~Translator();
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  /// Reads the catalog of `language` from `localeDir`, English standing in
  /// for a language without one. False (and inactive) for an empty language
  /// or when no catalog answers. gettext's settings are the process's: open
  /// one translator at a time.
  bool Open(const std::string& language, const std::filesystem::path& localeDir);
  bool Active() const { return active_; }

  /// The translation of one runtime text (UTF-8), or empty when it has none.
  /// A formatted text is matched against the keys that hold placeholders
  /// ("%d", "%s", ...); the translation gets the values found in it.
  std::string Translate(std::string_view text) const;

  /// `text`, then `separator` and its translation when it has one.
  std::string WithTranslation(std::string_view text, std::string_view separator) const;

 private:
  struct Pattern;
  const std::vector<Pattern>& Patterns() const;

  bool active_ = false;
  mutable std::vector<Pattern> patterns_;  // the keys with placeholders, built on first use
  mutable bool patternsBuilt_ = false;
};

}  // namespace lantern
