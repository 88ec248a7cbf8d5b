// Support for tests of real windows on an X display (Xvfb in CI): real input through xdotool,
// waiting for a window to map, reading pixels back, and pumping the message loop meanwhile.
//
// Every X test shares the one X server, so its CTest entry carries RESOURCE_LOCK xdisplay; a
// test without a display skips with GTEST_SKIP and the reason DisplayMissing gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace gvxtest {

// Why no X display can be opened ("" when one can): $DISPLAY unset or the server unreachable
// for 3 s.
std::string DisplayMissing();

// Makes SDL in this process, and in the programs it starts from now on, draw through its
// software renderer unless SDL_RENDER_DRIVER says otherwise. SDL's OpenGL renderer on Mesa
// starts driver threads that nothing ends, and LeakSanitizer's tracer now and then crashes on
// them at exit, failing a test that passed. The window's pixels are the same either way.
void UseSoftwareRenderer();

// Runs the message loop of the platform's host (HostProcessMessages, then WaitMessage, woken
// at least every 10 ms) until Done returns true or TimeoutMs pass; returns Done's last answer.
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 5000);
// Runs the message loop for Ms milliseconds.
void PumpFor(int Ms);

// A connection to the X display named by $DISPLAY (waiting out a server that starts afresh).
class TXDisplay {
public:
  TXDisplay();
  ~TXDisplay();
  TXDisplay(const TXDisplay&) = delete;
  TXDisplay& operator=(const TXDisplay&) = delete;
  bool IsOpen() const { return FDisplay != nullptr; }

  // Runs xdotool with these arguments (no shell: each is one argument); true when it exits 0.
  // When it returns, the events are in the X server's queue, not yet all handled by the program
  // under test: pump its message loop to see them.
  static bool Xdotool(const std::vector<std::string>& Args);
  // Whether Xdotool pumps this process's message loop while the command runs, as an in-process
  // test of real windows needs (xdotool remaps keys for the moment it types a character the
  // keyboard lacks, so the program must read the key while the mapping holds). Off at first.
  static void SetPumpWhileRunning(bool On);
  // Common commands; Button 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down.
  static bool MouseMove(int X, int Y);
  static bool Click(int Button = 1, int Repeat = 1);
  static bool MouseDown(int Button = 1);
  static bool MouseUp(int Button = 1);
  // Types UTF-8 text. Characters the keyboard lacks ("ü") are first bound to spare keys for
  // as long as this connection is open, so the program reads them whatever its timing.
  bool Type(const std::string& Text);
  // Presses keys by X key names ("Tab", "shift+Tab", "ctrl+a").
  static bool Key(const std::string& Keys);

  // The X window with exactly this title that is mapped, waiting up to TimeoutMs and calling Pump
  // (when given) while waiting; 0 when none appears.
  unsigned long WaitForWindow(const std::string& Title, int TimeoutMs = 5000, const std::function<void()>& Pump = nullptr);
  // A window's position on the screen and its size; false when it is no window.
  bool WindowGeometry(unsigned long Window, int& X, int& Y, int& Width, int& Height);
  // A pixel of the screen, or of a mapped window at its own coordinates, as $00BBGGRR (the
  // platform's COLORREF); 0xFFFFFFFF when the point is outside.
  uint32_t ScreenPixel(int X, int Y);
  uint32_t WindowPixel(unsigned long Window, int X, int Y);
  // The serial number of the cursor the screen shows now (each cursor has its own); 0 when
  // unknown.
  unsigned long CursorSerial();
  // Asks a window to close, as a window manager's close button does (WM_DELETE_WINDOW).
  bool RequestClose(unsigned long Window);

private:
  unsigned long FindWindow(unsigned long Root, const std::string& Title);
  void BindKeys(const std::string& Text);
  std::vector<unsigned char> FBoundKeys;  // spare key codes given characters, freed when closing
  uint32_t Pixel(unsigned long Drawable, int X, int Y);
  ::_XDisplay* FDisplay = nullptr;
};

}  // namespace gvxtest
