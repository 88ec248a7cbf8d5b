// Internal: the SDL host's translation tables: keys to virtual keys, key presses to the
// characters they make themselves, UTF-8 text input to characters, and cursor ids to SDL
// system cursors.
#pragma once

#include <SDL_keycode.h>
#include <SDL_mouse.h>

#include <string>
#include <vector>

#include "controls/Controls.h"

namespace vcl::sdlhost {

// The virtual key of an SDL key (both Shift, Ctrl and Alt keys give VK_SHIFT, VK_CONTROL and
// VK_MENU); 0 for a key that has none. Without NumLock the keypad's digits and point give the
// keys printed beneath them (VK_INSERT, VK_END, ..., VK_DELETE; 5 gives VK_CLEAR).
Word VirtualKeyOf(SDL_Keycode Key, bool NumLock = true);
// The character a key press makes that SDL delivers no text input for (Enter 13, Ctrl+Enter 10,
// Escape 27, Backspace 8, Tab 9, Ctrl+letter 1..26); 0 when the key makes none itself (its
// text, if any, comes as text input).
Char KeyChar(Word VirtKey, bool Ctrl, bool Alt);
// The characters of UTF-8 text, one per code point; a malformed sequence gives U+FFFD.
std::vector<Char> CodePoints(const std::string& Utf8);
// The system cursor that shows a cursor id (custom cursors show the arrow).
SDL_SystemCursor SystemCursorOf(TCursor Id);

}  // namespace vcl::sdlhost
