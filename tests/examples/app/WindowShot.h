// The pixels of an X window in one read (Xlib stays out of the test's own files: its macros
// clash with Google Test's names).
#pragma once

#include <cstdint>
#include <vector>

namespace apptest {

// Width x Height pixels of the window from its top-left corner, row by row, as $00BBGGRR;
// empty when the display or the window cannot be read.
std::vector<uint32_t> GrabWindow(unsigned long Window, int Width, int Height);

// Makes X errors about windows that are gone (BadWindow, BadDrawable, BadMatch) harmless for
// this process: the windows of another program can vanish between two calls. Xlib's default
// handler would end the test.
void ToleratePassingWindows();

}  // namespace apptest
