// The SDL host's translation tables.
#include "SDLKeys.h"

#include <utility>

#include "controls/Messages.h"

namespace vcl::sdlhost {

namespace {
// Virtual keys the platform names no constant for.
constexpr Word VK_CLEAR_ = 0x0C, VK_PAUSE_ = 0x13, VK_CAPITAL_ = 0x14, VK_SNAPSHOT_ = 0x2C, VK_APPS_ = 0x5D,
               VK_NUMPAD0_ = 0x60, VK_MULTIPLY_ = 0x6A, VK_ADD_ = 0x6B, VK_SUBTRACT_ = 0x6D,
               VK_DECIMAL_ = 0x6E, VK_DIVIDE_ = 0x6F, VK_NUMLOCK_ = 0x90, VK_SCROLL_ = 0x91, VK_OEM_1_ = 0xBA,
               VK_OEM_PLUS_ = 0xBB, VK_OEM_COMMA_ = 0xBC, VK_OEM_MINUS_ = 0xBD, VK_OEM_PERIOD_ = 0xBE,
               VK_OEM_2_ = 0xBF, VK_OEM_3_ = 0xC0, VK_OEM_4_ = 0xDB, VK_OEM_5_ = 0xDC, VK_OEM_6_ = 0xDD,
               VK_OEM_7_ = 0xDE, VK_LWIN_ = 0x5B, VK_RWIN_ = 0x5C;

// Holds the keys that have no arithmetic mapping; VirtualKeyOf searches it linearly only after its
// range checks fail. Left and right modifier keys share one virtual key. Keypad Enter and
// SDLK_RETURN2 both give VK_RETURN, and SDLK_EQUALS and SDLK_PLUS give the same OEM key.
const std::pair<SDL_Keycode, Word> KeyTable[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB}, {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE},
    {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU}, {SDLK_RALT, VK_MENU}, {SDLK_LGUI, VK_LWIN_}, {SDLK_RGUI, VK_RWIN_},
    {SDLK_APPLICATION, VK_APPS_}, {SDLK_PAUSE, VK_PAUSE_}, {SDLK_CAPSLOCK, VK_CAPITAL_},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT_}, {SDLK_NUMLOCKCLEAR, VK_NUMLOCK_}, {SDLK_SCROLLLOCK, VK_SCROLL_},
    {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_END, VK_END}, {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT}, {SDLK_UP, VK_UP}, {SDLK_RIGHT, VK_RIGHT}, {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE}, {SDLK_EXECUTE, VK_EXECUTE},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY_}, {SDLK_KP_PLUS, VK_ADD_}, {SDLK_KP_MINUS, VK_SUBTRACT_},
    {SDLK_KP_PERIOD, VK_DECIMAL_}, {SDLK_KP_DIVIDE, VK_DIVIDE_},
    {SDLK_SEMICOLON, VK_OEM_1_}, {SDLK_EQUALS, VK_OEM_PLUS_}, {SDLK_PLUS, VK_OEM_PLUS_}, {SDLK_COMMA, VK_OEM_COMMA_},
    {SDLK_MINUS, VK_OEM_MINUS_}, {SDLK_PERIOD, VK_OEM_PERIOD_}, {SDLK_SLASH, VK_OEM_2_},
    {SDLK_BACKQUOTE, VK_OEM_3_}, {SDLK_LEFTBRACKET, VK_OEM_4_}, {SDLK_BACKSLASH, VK_OEM_5_},
    {SDLK_RIGHTBRACKET, VK_OEM_6_}, {SDLK_QUOTE, VK_OEM_7_},
};
}  // namespace

Word VirtualKeyOf(SDL_Keycode Key, bool NumLock) {
  // The NumLock-off table is checked first because otherwise its keypad keys would reach the
  // VK_NUMPAD ranges below. With NumLock on, they fall through, and SDLK_KP_PERIOD then matches
  // VK_DECIMAL_ in KeyTable.
  if (!NumLock) {
    // The keys printed beneath the keypad's digits and point; 5 is VK_CLEAR.
    static const std::pair<SDL_Keycode, Word> beneath[] = {
        {SDLK_KP_PERIOD, VK_DELETE}, {SDLK_KP_0, VK_INSERT}, {SDLK_KP_1, VK_END},    {SDLK_KP_2, VK_DOWN},
        {SDLK_KP_3, VK_NEXT},        {SDLK_KP_4, VK_LEFT},   {SDLK_KP_5, VK_CLEAR_}, {SDLK_KP_6, VK_RIGHT},
        {SDLK_KP_7, VK_HOME},        {SDLK_KP_8, VK_UP},     {SDLK_KP_9, VK_PRIOR}};
    for (const auto& [key, vk] : beneath)
      if (key == Key) return vk;
  }
  // SDL's letter and digit keycodes are their lowercase ASCII values, so a letter maps onto its
  // uppercase ASCII code: SDLK_c gives 'A' + 2 = 'C'.
  if (Key >= SDLK_a && Key <= SDLK_z) return static_cast<Word>('A' + (Key - SDLK_a));
  if (Key >= SDLK_0 && Key <= SDLK_9) return static_cast<Word>('0' + (Key - SDLK_0));
  if (Key >= SDLK_F1 && Key <= SDLK_F12) return static_cast<Word>(VK_F1 + (Key - SDLK_F1));
  // F13..F24 carry on after VK_F1 + 11, so SDLK_F13 gives VK_F1 + 12.
  if (Key >= SDLK_F13 && Key <= SDLK_F24) return static_cast<Word>(VK_F1 + 12 + (Key - SDLK_F13));
  // Keypad 1..9 are handled as one range and keypad 0 on its own, because in SDL's numbering
  // keypad 0 comes after keypad 9 rather than before 1.
  if (Key >= SDLK_KP_1 && Key <= SDLK_KP_9) return static_cast<Word>(VK_NUMPAD0_ + 1 + (Key - SDLK_KP_1));
  if (Key == SDLK_KP_0) return VK_NUMPAD0_;
  for (const auto& [key, vk] : KeyTable)
    if (key == Key) return vk;
  // Any key found neither in a range nor in KeyTable gives 0.
  return 0;
}

Char KeyChar(Word VirtKey, bool Ctrl, bool Alt) {
  switch (VirtKey) {
    // Ctrl+Enter yields line feed 10 instead of carriage return 13.
    case VK_RETURN: return Ctrl ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    default: break;
  }
  // Ctrl+letter gives the matching control character: Ctrl+C is 'C' - 'A' + 1 = 3. With Alt also
  // held, the key makes no character here.
  if (Ctrl && !Alt && VirtKey >= 'A' && VirtKey <= 'Z') return VirtKey - 'A' + 1;
  return 0;
}

std::vector<Char> CodePoints(const std::string& Utf8) {
  std::vector<Char> out;
  const auto* s = reinterpret_cast<const unsigned char*>(Utf8.data());
  std::size_t n = Utf8.size(), i = 0;
  while (i < n) {
    unsigned char b = s[i];
    // The lead byte gives the sequence length. A stray continuation byte, or a byte of 0xF8 and
    // above, gives 0 and is treated as malformed.
    int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // Keeps only the payload bits of the lead byte; for example, a 2-byte lead keeps its low 5
    // bits. Each continuation byte then shifts in 6 more bits.
    Char cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // A sequence cut off by the end of the text is malformed.
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static const Char least[] = {0, 0, 0x80, 0x800, 0x10000};
    // least[len] is the smallest value that needs len bytes. For example, C0 80 decodes to 0,
    // which is below 0x80, so it becomes U+FFFD.
    if (ok && (cp < least[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
    // Emits one U+FFFD per malformed sequence by skipping the lead byte and the continuation bytes
    // right after it. Thus E2 82 'A' gives U+FFFD, then 'A'.
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      while (i < n && (s[i] & 0xC0) == 0x80) ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

// The splitter ids share the matching sizing cursor, and both wait ids share the wait cursor. Any
// id not listed gets the arrow.
SDL_SystemCursor SystemCursorOf(TCursor Id) {
  switch (Id) {
    case crIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case crCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case crHourGlass: case crSQLWait: return SDL_SYSTEM_CURSOR_WAIT;
    case crAppStart: return SDL_SYSTEM_CURSOR_WAITARROW;
    case crSizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case crSizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case crSizeWE: case crHSplit: return SDL_SYSTEM_CURSOR_SIZEWE;
    case crSizeNS: case crVSplit: return SDL_SYSTEM_CURSOR_SIZENS;
    case crSizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case crNo: case crNoDrop: return SDL_SYSTEM_CURSOR_NO;
    case crHandPoint: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

}  // namespace vcl::sdlhost
