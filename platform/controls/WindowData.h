// Internal: the state of a window and the window manager's links to the application layer.
#pragma once

#include <vector>

#include "controls/Controls.h"
#include "rtl/Lifetime.h"

namespace vcl {

struct TScrollBarData {
  int Min = 0;
  int Max = 100;
  UINT Page = 0;
  int Pos = 0;
  int TrackPos = 0;
  bool Visible = false;
  // The user is dragging the thumb: TrackPos is the drag's position.
  bool Tracking = false;
};

struct TWindowData {
  TWinControl* Control = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  DWORD ClassStyle = 0;
  // The client area within the window (window coordinates).
  TRect Client;
  TRect Update;
  bool UpdatePending = false;
  bool Erase = false;
  bool FramePending = false;
  TScrollBarData Bars[2];
};
// Weak references to the objects of List, for a walk during which any of them may end.
template <class T> std::vector<TWeakRef<T>> WeakCopy(const std::vector<T*>& List) {
  return std::vector<TWeakRef<T>>(List.begin(), List.end());
}

// Window manager services for the controls.
// The system's default handling of a message for a window.
void DefWindowProc(TWinControl* Control, TMessage& Message);
void WmCreateWindow(TWinControl* Control, const TCreateParams& Params);
void WmDestroyWindow(TWinControl* Control);
// Recomputes the client area with WM_NCCALCSIZE; true when its size changed.
bool WmCalcFrame(TWinControl* Control);
// Sends WM_SIZE with the client size.
void WmSendSize(TWinControl* Control);
void WmControlDestroying(TControl* Control);
// A device context for the window's client area (or the whole window), released with ReleaseDC.
HDC WmGetDC(TWinControl* Control, bool WholeWindow);
// The window's update region is painted now (WM_NCPAINT when pending, then WM_PAINT).
void WmPaintNow(TWinControl* Control);
// The drag manager: mouse and key messages of a drag go here first.
bool DragHandleMessage(TControl* Control, TMessage& Message);
void DragCancelFor(TControl* Control);
TControl* DragSourceControl();
// The control that holds the mouse capture (a child of the capture window, or that window).
TControl* WmCaptureControl();
void WmSetCaptureControl(TControl* Control);
// The control currently under the mouse (for enter/leave), forgotten when it ends.
void WmForgetControl(TControl* Control);

}  // namespace vcl
