/*
 * Reads a window's pixels through a private Xlib connection and repacks each pixel by swapping its
 * lowest and third bytes. ToleratePassingWindows installs one process-wide error handler. That
 * handler ignores errors about windows that have gone and passes every other error to the handler
 * it replaced.
 */
#include "WindowShot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace apptest {

namespace {
int (*DefaultHandler)(Display*, XErrorEvent*) = nullptr;

int OnXError(Display* D, XErrorEvent* E) {
  if (E->error_code == BadWindow || E->error_code == BadDrawable || E->error_code == BadMatch) return 0;
  return DefaultHandler ? DefaultHandler(D, E) : 0;
}
}  // namespace

void ToleratePassingWindows() {
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(OnXError);
  // A second call gets OnXError back as the previous handler; storing it would make OnXError
  // forward to itself without end.
  if (previous != OnXError) DefaultHandler = previous;
}

std::vector<uint32_t> GrabWindow(unsigned long Window, int Width, int Height) {
  std::vector<uint32_t> pixels;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return pixels;
  if (XImage* image = XGetImage(d, Window, 0, 0, static_cast<unsigned>(Width), static_cast<unsigned>(Height),
                                AllPlanes, ZPixmap)) {
    pixels.reserve(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        // The lowest and third bytes trade places and the middle byte stays: 0x00AABBCC becomes
        // 0x00CCBBAA.
        pixels.push_back(static_cast<uint32_t>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)));
      }
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  return pixels;
}

}  // namespace apptest
