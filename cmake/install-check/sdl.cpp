#include <cstdio>
#include <string>

#include <tembrel/platform/sdl/SDLHost.h>

// Without a display the host stays headless and says why.
int main() {
  std::string why;
  bool on = vcl::UseSDLHost(&why);
  std::printf("installed SDL host: %s\n", on ? "on" : why.c_str());
  return on || !why.empty() ? 0 : 1;
}
