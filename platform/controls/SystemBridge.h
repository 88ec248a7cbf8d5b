// Internal: the links of the controls to platform/windows (the process wait's message queue,
// message boxes).
#pragma once

#include <functional>
#include <string>

namespace vcl {

// Pending(PaintOnly): whether messages (only paints when PaintOnly) wait; DispatchPaint
// handles one paint. The process wait asks only for paints.
void InstallQueueBridge(std::function<bool(bool PaintOnly)> Pending, std::function<bool()> DispatchPaint);

// Shows an error message box (the application's report of an exception).
void ShowExceptionMessage(const std::string& Text, const std::string& Caption);

}  // namespace vcl
