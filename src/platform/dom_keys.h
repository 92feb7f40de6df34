// The browser's key codes (KeyboardEvent.code: where the key sits, e.g.
// "KeyA", "ArrowUp", "IntlRo") as the DirectInput scan codes the game reads.
// Plain text in, so the table builds and is tested in every build.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lantern {

// The scan code of the key at that place, or 0 when it has none. With
// `japaneseLayout` the keys whose legends differ on a Japanese keyboard
// give a Japanese keyboard's codes, as DikFromSdlScancode does.
uint8_t DikFromDomCode(std::string_view code, bool japaneseLayout = false);

// What a key event tells of the layout: the key right of P reads "@" on a
// Japanese keyboard and "[" on a US one. Nothing for the other keys.
std::optional<bool> JapaneseLayoutFromKey(std::string_view code, std::string_view key);

}  // namespace lantern
