// The window host on SDL2: every top-level window (forms and popups) is an SDL window showing
// the window's surface with its child windows composed in, input comes from SDL events and the
// timers run on real time. Nothing else in the platform depends on SDL2; a program chooses this
// host at start-up, and the headless host stays the default.
#pragma once

#include <string>

namespace vcl {
// Installs the SDL window host when a display can be opened and returns true; otherwise leaves
// the headless host in place, returns false and puts the reason in *Why (when given).
bool UseSDLHost(std::string* Why = nullptr);
}
