// The links to platform/windows, kept apart because its handle types differ from the window
// handles of the controls.
#include "controls/SystemBridge.h"

#include "windows/Windows.h"

namespace vcl {

void InstallQueueBridge(std::function<bool(bool PaintOnly)> Pending, std::function<bool()> DispatchPaint) {
  TMessageQueueHooks hooks;
  // Only paints count: no other thread sends messages to these windows.
  hooks.Pending = [Pending](DWORD WakeMask) { return (WakeMask & QS_PAINT) != 0 && Pending(true); };
  hooks.DispatchPaint = DispatchPaint;
  SetMessageQueueHooks(hooks);
}

void ShowExceptionMessage(const std::string& Text, const std::string& Caption) {
  constexpr UINT MB_ICONSTOP = 0x10;
  MessageBoxA(0, Text, Caption, MB_OK | MB_ICONSTOP);
}

}  // namespace vcl
