// The key table (platform/keys.cpp) names SDL scancodes by number; these
// checks tie the numbers to SDL's own names.
#include <SDL.h>

namespace lantern::sdl_detail {

// Compile-time checks only: a build against SDL headers whose scancode numbers differ from the
// ones the key table uses fails here instead of mapping keys wrongly. Each check pins the ends of
// a run, so A at 4 and Z at 29 cover all 29 − 4 + 1 = 26 letters.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_Z == 29);
static_assert(SDL_SCANCODE_1 == 30 && SDL_SCANCODE_0 == 39);
static_assert(SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_SPACE == 44);
static_assert(SDL_SCANCODE_EQUALS == 46 && SDL_SCANCODE_LEFTBRACKET == 47 && SDL_SCANCODE_BACKSLASH == 49);
static_assert(SDL_SCANCODE_NONUSHASH == 50 && SDL_SCANCODE_APOSTROPHE == 52 && SDL_SCANCODE_GRAVE == 53);
static_assert(SDL_SCANCODE_F1 == 58 && SDL_SCANCODE_F12 == 69);
static_assert(SDL_SCANCODE_PRINTSCREEN == 70 && SDL_SCANCODE_INSERT == 73 && SDL_SCANCODE_DELETE == 76);
// The arrows run Right, Left, Down, Up from 79 to 82, so a table ordered by scancode lists them in
// that order.
static_assert(SDL_SCANCODE_RIGHT == 79 && SDL_SCANCODE_LEFT == 80 && SDL_SCANCODE_DOWN == 81 && SDL_SCANCODE_UP == 82);
static_assert(SDL_SCANCODE_NUMLOCKCLEAR == 83 && SDL_SCANCODE_KP_ENTER == 88);
static_assert(SDL_SCANCODE_KP_1 == 89 && SDL_SCANCODE_KP_9 == 97 && SDL_SCANCODE_KP_0 == 98);
static_assert(SDL_SCANCODE_NONUSBACKSLASH == 100 && SDL_SCANCODE_KP_EQUALS == 103 && SDL_SCANCODE_F15 == 106);
static_assert(SDL_SCANCODE_STOP == 120 && SDL_SCANCODE_MUTE == 127 && SDL_SCANCODE_KP_COMMA == 133);
static_assert(SDL_SCANCODE_INTERNATIONAL1 == 135 && SDL_SCANCODE_INTERNATIONAL5 == 139);
static_assert(SDL_SCANCODE_LANG3 == 146 && SDL_SCANCODE_LANG5 == 148);
static_assert(SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RGUI == 231);
static_assert(SDL_SCANCODE_AUDIONEXT == 258 && SDL_SCANCODE_AC_BOOKMARKS == 274 && SDL_SCANCODE_SLEEP == 282);
// Bounds every SDL scancode, not only the ones named above, so a 512-entry table indexed by
// scancode always has room.
static_assert(SDL_NUM_SCANCODES <= 512);

}  // namespace lantern::sdl_detail
