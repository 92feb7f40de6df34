/*
 * Tests how the player's language is chosen from environment variables and how the translator
 * looks up messages. LANTERN_LANG wins, then LANGUAGE, LC_ALL, LC_MESSAGES and LANG in that order.
 * The encoding and modifier are cut off, C, POSIX or no setting means "en", and Japanese gives an
 * empty string meaning no translation. A Translator opens catalogues from the build tree's locale
 * directory. Translate returns "" for any text without an entry, while WithTranslation falls back
 * to the text itself.
 */
#include "platform/translate.h"

#include <gtest/gtest.h>

#include <map>

namespace lantern {
namespace {

// Feeds PlayerLanguage a getenv-like lookup over the map in place of the real environment; names
// not in the map give nullptr.
std::string LanguageOf(const std::map<std::string, std::string>& env) {
  return PlayerLanguage([&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(PlayerLanguage, LanternLangFirstThenTheLocale) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string language;
  } cases[] = {
      {{}, "en"},
      {{{"LANG", "C"}}, "en"},
      {{{"LANG", "POSIX"}}, "en"},
      {{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
      {{{"LANG", "ja_JP.UTF-8"}}, ""},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "fr_FR@euro"}}, "fr_FR"},
      {{{"LC_MESSAGES", "de_AT.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, "de_AT"},
      {{{"LANGUAGE", "pt_BR:en"}, {"LC_ALL", "ja_JP.UTF-8"}}, "pt_BR"},
      {{{"LANTERN_LANG", "en"}, {"LANG", "ja_JP.UTF-8"}}, "en"},
      {{{"LANTERN_LANG", "ja"}, {"LANG", "en_GB.UTF-8"}}, ""},
      {{{"LANTERN_LANG", ""}, {"LANG", "ja_JP.UTF-8"}}, ""},
  };
  // PrintToString names the environment when a case fails.
  for (const Case& c : cases) EXPECT_EQ(LanguageOf(c.env), c.language) << testing::PrintToString(c.env);
}

class Translation : public ::testing::Test {
 protected:
  // LANTERN_BINARY_DIR is a compile-time macro naming the build directory.
  static std::filesystem::path Catalogs() { return std::filesystem::path(LANTERN_BINARY_DIR) / "locale"; }
  Translator translator;
};

// An empty language or a missing directory opens nothing, leaving the translator inactive.
TEST_F(Translation, JapaneseOrNoCatalogMeansNoTranslation) {
  EXPECT_FALSE(translator.Open("", Catalogs()));
  EXPECT_FALSE(translator.Open("en", "/nonexistent"));
  EXPECT_FALSE(translator.Active());
  EXPECT_EQ(translator.Translate("読み込みエラー"), "");
  EXPECT_EQ(translator.WithTranslation("読み込みエラー", " / "), "読み込みエラー");
}

// Languages with no catalogue of their own, such as en_GB and de_DE, still open and translate into
// English.
TEST_F(Translation, EnglishAndTheLanguagesWithoutACatalog) {
  for (const char* language : {"en", "en_GB", "de_DE"}) {
    ASSERT_TRUE(translator.Open(language, Catalogs())) << language;
    EXPECT_EQ(translator.Translate("読み込みエラー"), "Read error") << language;
  }
}

// Keys with values inside must match apart from those values, and the values are carried over into
// the English text.
TEST_F(Translation, FormattedTextsGetTheirValuesInTheTranslation) {
  ASSERT_TRUE(translator.Open("en", Catalogs()));
  struct Case {
    std::string text, english;
  } cases[] = {
      // A game's file name inside a key stays what it is.
      {"基本情報データ ゲーム.dat がありません", "The basic game data ゲーム.dat is missing"},
      // Carriage returns do not count, numbers keep their padding.
      {"データベースファイル読み込みに失敗、強制終了します。\n\r\n\rData\\x.dat\r\nのファイルがあるか確認してください",
       "A database file could not be read; the game ends.\n\nPlease check that the file\nData\\x.dat\nexists."},
      {"■V2-07:   42(名前)", "Variable 2-07:    42 (名前)"},
      {"1フレームあたりの処理が50000個を越えました！ イベント-1 (コモン12) 3行",
       "More than 50000 commands in one frame! Event -1 (common 12) line 3"},
      {"FPS[描画60/内部FPS60] ﾌﾚｰﾑｽｷｯﾌﾟ(※F5)Lv0/5  (F8:情報変更)",
       "FPS [drawn 60 / logic 60] frame skip (F5) level 0/5  (F8: switch the information)"},
      // Game text and near misses have no translation.
      {"勇者の冒険", ""},
      {"基本情報データ Game.dat がありません!", ""},
      {"1フレームあたりの処理が50000個を越えました！ イベントX (コモン12) 3行", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(translator.Translate(c.text), c.english) << c.text;
}

}  // namespace
}  // namespace lantern
