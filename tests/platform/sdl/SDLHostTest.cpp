// The SDL host's translation tables, and its fallback to the headless host without a display.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GVTestBase.h"
#include "SDLHost.h"
#include "SDLKeys.h"
#include "controls/Host.h"
#include "controls/Messages.h"
#include "rtl/Lifetime.h"

namespace gvtest {
namespace {

using namespace vcl;
using namespace vcl::sdlhost;

class SDLHostTest : public TGVTest {};

TEST_F(SDLHostTest, KeysGiveTheirVirtualKeys) {
  struct Case {
    SDL_Keycode Key;
    Word VirtKey;
  } cases[] = {
      {SDLK_a, 'A'}, {SDLK_z, 'Z'}, {SDLK_0, '0'}, {SDLK_9, '9'}, {SDLK_F1, VK_F1}, {SDLK_F12, VK_F1 + 11},
      {SDLK_F13, VK_F1 + 12}, {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_BACKSPACE, VK_BACK},
      {SDLK_TAB, VK_TAB}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE}, {SDLK_LSHIFT, VK_SHIFT},
      {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL}, {SDLK_LALT, VK_MENU},
      {SDLK_RALT, VK_MENU}, {SDLK_LEFT, VK_LEFT}, {SDLK_UP, VK_UP}, {SDLK_RIGHT, VK_RIGHT}, {SDLK_DOWN, VK_DOWN},
      {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_HOME, VK_HOME}, {SDLK_END, VK_END},
      {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE}, {SDLK_KP_0, 0x60}, {SDLK_KP_5, 0x65}, {SDLK_KP_9, 0x69},
      {SDLK_KP_PLUS, 0x6B}, {SDLK_COMMA, 0xBC}, {SDLK_MINUS, 0xBD}, {SDLK_PERIOD, 0xBE}, {SDLK_SEMICOLON, 0xBA},
      {SDLK_AC_BACK, 0}, {SDLK_UNKNOWN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.Key), c.VirtKey) << SDL_GetKeyName(c.Key);
}

// With Num Lock off the keypad's digits and point are the keys printed beneath them (the
// keypad's Del is Delete), as the platform has them; its other keys stay what they are.
TEST_F(SDLHostTest, TheKeypadWithoutNumLockGivesItsNavigationKeys) {
  struct Case {
    SDL_Keycode Key;
    Word VirtKey;
  } cases[] = {
      {SDLK_KP_PERIOD, VK_DELETE}, {SDLK_KP_0, VK_INSERT},   {SDLK_KP_1, VK_END},   {SDLK_KP_2, VK_DOWN},
      {SDLK_KP_3, VK_NEXT},        {SDLK_KP_4, VK_LEFT},     {SDLK_KP_5, 0x0C},     {SDLK_KP_6, VK_RIGHT},
      {SDLK_KP_7, VK_HOME},        {SDLK_KP_8, VK_UP},       {SDLK_KP_9, VK_PRIOR}, {SDLK_KP_PLUS, 0x6B},
      {SDLK_KP_ENTER, VK_RETURN},  {SDLK_DELETE, VK_DELETE}, {SDLK_a, 'A'},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.Key, false), c.VirtKey) << SDL_GetKeyName(c.Key);
  EXPECT_EQ(VirtualKeyOf(SDLK_KP_PERIOD, true), 0x6E);
}

// Only keys SDL makes no text for make a character themselves, so no key types twice.
TEST_F(SDLHostTest, KeysMakeOnlyTheCharactersTextInputLacks) {
  struct Case {
    Word VirtKey;
    bool Ctrl, Alt;
    Char Ch;
  } cases[] = {
      {VK_RETURN, false, false, 13}, {VK_RETURN, true, false, 10}, {VK_ESCAPE, false, false, 27},
      {VK_BACK, false, false, 8}, {VK_TAB, false, false, 9}, {'A', true, false, 1}, {'Z', true, false, 26},
      {'A', false, false, 0}, {VK_SPACE, false, false, 0}, {'1', true, false, 0},
      {'Q', true, true, 0},  // Ctrl+Alt is AltGr on many layouts: its text comes as text input
      {VK_F1, false, false, 0}, {VK_LEFT, true, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyChar(c.VirtKey, c.Ctrl, c.Alt), c.Ch) << c.VirtKey << " ctrl " << c.Ctrl << " alt " << c.Alt;
}

TEST_F(SDLHostTest, TextInputGivesOneCharacterPerCodePoint) {
  struct Case {
    std::string Text;
    std::vector<Char> Chars;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F" "e", {'G', 'r', 0xFC, 0xDF, 'e'}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80!", {0x1F600, '!'}},
      {"", {}},
      // Malformed input: a cut sequence, a stray byte, an overlong form, an encoded surrogate.
      {"a\xC3", {'a', 0xFFFD}},
      {"\xFF" "b", {0xFFFD, 'b'}},
      {"\xC0\xAF", {0xFFFD}},
      {"\xED\xA0\x80" "c", {0xFFFD, 'c'}},
      {"\xC3(", {0xFFFD, '('}},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePoints(c.Text), c.Chars) << c.Text;
}

TEST_F(SDLHostTest, CursorsShowAsSystemCursors) {
  struct Case {
    TCursor Id;
    SDL_SystemCursor Cursor;
  } cases[] = {
      {crDefault, SDL_SYSTEM_CURSOR_ARROW}, {crArrow, SDL_SYSTEM_CURSOR_ARROW}, {crIBeam, SDL_SYSTEM_CURSOR_IBEAM},
      {crHourGlass, SDL_SYSTEM_CURSOR_WAIT}, {crAppStart, SDL_SYSTEM_CURSOR_WAITARROW},
      {crCross, SDL_SYSTEM_CURSOR_CROSSHAIR}, {crSizeWE, SDL_SYSTEM_CURSOR_SIZEWE},
      {crHSplit, SDL_SYSTEM_CURSOR_SIZEWE}, {crVSplit, SDL_SYSTEM_CURSOR_SIZENS},
      {crSizeNWSE, SDL_SYSTEM_CURSOR_SIZENWSE}, {crSizeAll, SDL_SYSTEM_CURSOR_SIZEALL},
      {crNoDrop, SDL_SYSTEM_CURSOR_NO}, {crHandPoint, SDL_SYSTEM_CURSOR_HAND}, {1, SDL_SYSTEM_CURSOR_ARROW},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemCursorOf(c.Id), c.Cursor) << c.Id;
}

// Each test runs in a process of its own, so this one meets a host that was never started.
TEST_F(SDLHostTest, WithoutADisplayTheHeadlessHostStays) {
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  auto restore = ScopeExit([&] {
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
  });
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  THeadlessHost* headless = HeadlessHost();
  std::string why = "stale";
  EXPECT_FALSE(UseSDLHost(&why));
  EXPECT_NE(why.find("DISPLAY"), std::string::npos) << why;
  EXPECT_EQ(WindowHost(), headless);

  // Without a place for the reason, it goes to the error output.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(UseSDLHost());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("headless"), std::string::npos);
  EXPECT_EQ(WindowHost(), headless);
}

}  // namespace
}  // namespace gvtest
