// The browser's key codes: each place on the keyboard gives the scan code the
// native build gives for the same key.
#include "platform/dom_keys.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace lantern {
namespace {

// DikFromDomCode maps a browser key-code name to the scan code the native build uses for the same
// place on the keyboard. With its second argument true, it reads that place as a Japanese
// keyboard. JapaneseLayoutFromKey decides the layout from the character one key produces. The
// tables check both readings against the native scan codes, and check that anything not a whole
// known code name gives 0.
TEST(DomKeys, CodesMapToTheScanCodesOfTheSameKeys) {
  struct Row {
    const char* code;
    uint8_t us, japanese;
  } rows[] = {
      {"KeyA", dik::kA, dik::kA},           {"KeyZ", dik::kZ, dik::kZ},
      {"Digit1", dik::k1, dik::k1},         {"Digit0", dik::k0, dik::k0},
      {"Enter", dik::kEnter, dik::kEnter},  {"Escape", dik::kEscape, dik::kEscape},
      {"Space", dik::kSpace, dik::kSpace},  {"ShiftLeft", dik::kLeftShift, dik::kLeftShift},
      {"ArrowUp", dik::kUp, dik::kUp},      {"ArrowLeft", dik::kLeft, dik::kLeft},
      {"F12", dik::kF12, dik::kF12},        {"Numpad8", dik::kNumpad8, dik::kNumpad8},
      {"NumpadEnter", dik::kNumpadEnter, dik::kNumpadEnter},
      {"Equal", dik::kEquals, dik::kCircumflex},      {"BracketLeft", dik::kLeftBracket, dik::kAt},
      {"Quote", dik::kApostrophe, dik::kColon},      {"Backquote", dik::kGrave, dik::kKanji},
      {"IntlRo", dik::kAbntC1, dik::kBackslash},     {"IntlYen", dik::kYen, dik::kYen},
      {"Convert", dik::kConvert, dik::kConvert},     {"MetaRight", dik::kRightWin, dik::kRightWin},
      // Not keys, or not whole codes.
      {"", 0, 0}, {"Key", 0, 0}, {"KeyAA", 0, 0}, {"Keya", 0, 0}, {"Digit", 0, 0}, {"Fn", 0, 0},
      {"Unidentified", 0, 0},
  };
  // Rows whose two columns differ are places marked differently on the two layouts, such as Equal,
  // which gives Circumflex on a Japanese keyboard.
  for (const Row& r : rows) {
    EXPECT_EQ(DikFromDomCode(r.code), r.us) << r.code;
    EXPECT_EQ(DikFromDomCode(r.code, true), r.japanese) << r.code;
  }
}

// Only BracketLeft decides: an @ there means Japanese and a [ means not, while a dead key or any
// other code leaves the layout undecided.
TEST(DomKeys, TheKeyRightOfPTellsTheLayout) {
  EXPECT_EQ(JapaneseLayoutFromKey("BracketLeft", "@"), true);
  EXPECT_EQ(JapaneseLayoutFromKey("BracketLeft", "["), false);
  EXPECT_EQ(JapaneseLayoutFromKey("BracketLeft", "Dead"), std::nullopt);
  EXPECT_EQ(JapaneseLayoutFromKey("KeyA", "@"), std::nullopt);
}

}  // namespace
}  // namespace lantern
