/*
 * Implements the shared helpers of the control layer: shift-state conversion, hint splitting,
 * parent-form lookup and the right-to-left switch. It also holds the process-wide mouse object,
 * size constraints, base-action client notification and the drag objects' cursor choice.
 * Constraint setters and Assign end in Changed, which re-applies the control's current bounds
 * through SetBounds. An action keeps its linked controls in a listener list, tells each one on
 * Change, and unlinks them on destruction.
 */
#include "controls/Controls.h"

#include <algorithm>

#include "controls/ActnList.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "controls/WindowData.h"

namespace vcl {

namespace {

bool gMiddleEast = false;

}  // namespace

// --- helpers -----------------------------------------------------------------------------------

TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s += ssShift;
  if (Keys & MK_CONTROL) s += ssCtrl;
  if (Keys & MK_LBUTTON) s += ssLeft;
  if (Keys & MK_RBUTTON) s += ssRight;
  if (Keys & MK_MBUTTON) s += ssMiddle;
  // Mouse key flags carry no Alt bit, so Alt is read from the live keyboard state; a negative
  // value means the key is down.
  if (GetKeyState(VK_MENU) < 0) s += ssAlt;
  return s;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s += ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s += ssCtrl;
  // Alt comes from the key message's data, while Shift and Ctrl come from the current key state.
  if (KeyData & AltMask) s += ssAlt;
  return s;
}

std::string GetShortHint(const std::string& Hint) {
  std::size_t i = Hint.find('|');
  // For "Save|Saves the file" this gives "Save"; with no bar the whole text is returned.
  return i == std::string::npos ? Hint : Hint.substr(0, i);
}

std::string GetLongHint(const std::string& Hint) {
  std::size_t i = Hint.find('|');
  // For "Save|Saves the file" this gives "Saves the file".
  return i == std::string::npos ? Hint : Hint.substr(i + 1);
}

TCustomForm* GetParentForm(TControl* Control) {
  while (Control && Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(Control);
}

bool SysLocaleMiddleEast() { return gMiddleEast; }
void SetSysLocaleMiddleEast(bool Value) { gMiddleEast = Value; }

TMouse* Mouse() {
  // Created on the first call and never deleted, so the pointer stays valid for the life of the
  // process.
  static TMouse* m = new TMouse();
  return m;
}

TPoint TMouse::CursorPos() const {
  TPoint p;
  GetCursorPos(p);
  return p;
}
void TMouse::SetCursorPos(const TPoint& Value) { ::vcl::SetCursorPos(Value.X, Value.Y); }
HWND TMouse::Capture() const { return GetCapture(); }
void TMouse::SetCapture(HWND Value) {
  // Passing nullptr releases whichever capture is held.
  if (Value)
    ::vcl::SetCapture(Value);
  else
    ReleaseCapture();
}

// --- constraints, actions, drag objects ------------------------------------------------------------

void TSizeConstraints::SetMinWidth(int Value) {
  // An unchanged value returns early, so SetBounds is not re-run.
  if (Value == FMinWidth) return;
  FMinWidth = Value;
  Changed();
}
void TSizeConstraints::SetMinHeight(int Value) {
  if (Value == FMinHeight) return;
  FMinHeight = Value;
  Changed();
}
void TSizeConstraints::SetMaxWidth(int Value) {
  if (Value == FMaxWidth) return;
  FMaxWidth = Value;
  Changed();
}
void TSizeConstraints::SetMaxHeight(int Value) {
  if (Value == FMaxHeight) return;
  FMaxHeight = Value;
  Changed();
}
void TSizeConstraints::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSizeConstraints*>(Source);
  // A source of any other type goes to the base Assign.
  if (!s) return TPersistent::Assign(Source);
  FMinWidth = s->FMinWidth;
  FMinHeight = s->FMinHeight;
  FMaxWidth = s->FMaxWidth;
  FMaxHeight = s->FMaxHeight;
  Changed();
}
void TSizeConstraints::Constrain(int& Width, int& Height) const {
  // Max is applied before min, so min wins when they conflict: MaxWidth 100, MinWidth 150, Width
  // 200 gives 100, then 150. A limit of zero or below is ignored.
  if (FMaxWidth > 0 && Width > FMaxWidth) Width = FMaxWidth;
  if (FMinWidth > 0 && Width < FMinWidth) Width = FMinWidth;
  if (FMaxHeight > 0 && Height > FMaxHeight) Height = FMaxHeight;
  if (FMinHeight > 0 && Height < FMinHeight) Height = FMinHeight;
}
void TSizeConstraints::Changed() {
  // Does nothing when Create has not linked a control.
  if (FControl) FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
}

void TBasicAction::Create(TComponent* AOwner) { TComponent::Create(AOwner); }
void TBasicAction::Destroy() noexcept {
  // Each client's action link is cleared before the component is destroyed.
  FClients.ForEach([](TControl* C) { C->SetAction(nullptr); });
  TComponent::Destroy();
}
bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}
bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}
void TBasicAction::RegisterClient(TControl* Client) {
  FClients.Add(Client);
}
void TBasicAction::UnRegisterClient(TControl* Client) {
  FClients.Remove(Client);
}
void TBasicAction::Change() {
  FClients.ForEach([this](TControl* C) { C->ActionChange(this, false); });
}

TCursor TDragObject::GetDragCursor(bool Accepted, int X, int Y) { return Accepted ? crDrag : crNoDrop; }
TCursor TDragControlObject::GetDragCursor(bool Accepted, int X, int Y) {
  // FControl must have been set by Create(AControl) before a drag asks for a cursor.
  return Accepted ? FControl->DragCursor() : crNoDrop;
}

}  // namespace vcl
