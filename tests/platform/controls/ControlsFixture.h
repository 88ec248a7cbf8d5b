// Shared fixture of the controls tests: a shown form on a reset headless host, and a probe
// control that logs the messages and events it gets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/Forms.h"
#include "controls/Host.h"
#include "GVTestBase.h"

namespace gvtest {

using namespace vcl;

// Function-local static, so every probe in the process appends to one shared list; SetUp,
// ShowForm, Take and TearDown clear it, so a test only ever sees its own entries.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// A custom control that logs what it receives as "<name>:<what>".
class TProbe : public TCustomControl {
public:
  // Gives each probe a 100 x 80 size at (0, 0) before Probe or a test sets its real bounds.
  void Create(TComponent* AOwner) override {
    TCustomControl::Create(AOwner);
    SetBounds(0, 0, 100, 80);
  }
  // Each entry is the control's Name() joined to S by a colon, e.g. "A:Click", which is the form
  // the tests compare against.
  void Note(const std::string& S) { Log().push_back(Name() + ":" + S); }
  std::string Tag;
  bool WantArrows = false;
  TCursor SetCursorTo = crDefault;

  void Click() override {
    Note("Click");
    TCustomControl::Click();
  }
  void DblClick() override {
    Note("DblClick");
    TCustomControl::DblClick();
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    // "+Capture" shows whether this control already held the mouse capture when MouseDown ran, and
    // "+Double" whether the press carried ssDouble.
    Note(std::string("Down") + (Shift.Contains(ssDouble) ? "+Double" : "") + (GetCapture() == this ? "+Capture" : ""));
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Note("Up");
    TCustomControl::MouseUp(Button, Shift, X, Y);
  }
  void MouseMove(TShiftState Shift, int X, int Y) override {
    Note("Move " + std::to_string(X) + "," + std::to_string(Y));
    TCustomControl::MouseMove(Shift, X, Y);
  }
  // Returning true marks the notch as handled, and the base is not called, so each notch logs
  // exactly one entry.
  bool DoMouseWheelUp(TShiftState Shift, TPoint P) override {
    Note("WheelUp");
    return true;
  }
  bool DoMouseWheelDown(TShiftState Shift, TPoint P) override {
    Note("WheelDown");
    return true;
  }
  void KeyDown(Word& Key, TShiftState Shift) override {
    Note("KeyDown " + std::to_string(Key));
    TCustomControl::KeyDown(Key, Shift);
  }
  void KeyPress(Char& Key) override {
    Note("KeyPress " + std::to_string(static_cast<int>(Key)));
    TCustomControl::KeyPress(Key);
  }
  void DoEnter() override {
    Note("Enter");
    TCustomControl::DoEnter();
  }
  void DoExit() override {
    Note("Exit");
    TCustomControl::DoExit();
  }
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override {
    // Indexed by State, so this relies on the TDragState values being 0, 1 and 2 in this order.
    static const char* names[] = {"DragEnter", "DragLeave", "DragMove"};
    Note(names[State]);
    TCustomControl::DragOver(Source, X, Y, State, Accept);
  }
  void DragDrop(TObject* Source, int X, int Y) override {
    Note("DragDrop " + std::to_string(X) + "," + std::to_string(Y));
    TCustomControl::DragDrop(Source, X, Y);
  }
  void DoEndDrag(TObject* Target, int X, int Y) override {
    // A null target is logged as "nil"; any other target is cast to TComponent for its name.
    Note(std::string("EndDrag ") + (Target ? static_cast<TComponent*>(Target)->Name() : "nil"));
    TCustomControl::DoEndDrag(Target, X, Y);
  }
  // Fills the whole client area red; the caret tests read this colour back to tell it from the
  // inverted caret pixels.
  void Paint() override {
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect(ClientRect());
  }

protected:
  void WMSetFocus(TWMSetFocus& M) override {
    Note("WM_SETFOCUS");
    TCustomControl::WMSetFocus(M);
  }
  void WMKillFocus(TWMKillFocus& M) override {
    Note("WM_KILLFOCUS");
    TCustomControl::WMKillFocus(M);
  }
  void WMSetCursor(TWMSetCursor& M) override {
    Note("WM_SETCURSOR");
    TCustomControl::WMSetCursor(M);
    // The cursor is only forced after the base has run, so a non-default SetCursorTo overrides
    // whatever the base chose; Result 1 marks the message as handled.
    if (SetCursorTo != crDefault) {
      ::vcl::SetCursor(Screen()->Cursors(SetCursorTo));
      M.Result = 1;
    }
  }
  void WMSize(TWMSize& M) override {
    Note("WM_SIZE " + std::to_string(M.Width()) + "x" + std::to_string(M.Height()));
    TCustomControl::WMSize(M);
  }
  void WMTimer(TWMTimer& M) override {
    Note("WM_TIMER " + std::to_string(M.TimerID()));
    TCustomControl::WMTimer(M);
  }
  void CMWantSpecialKey(TWMKey& M) override {
    TCustomControl::CMWantSpecialKey(M);
    // The base answers first, and then arrow keys (VK_LEFT..VK_DOWN) are claimed. Those keys then
    // reach KeyDown instead of being taken as dialog keys that move the focus.
    if (WantArrows && M.CharCode() >= VK_LEFT && M.CharCode() <= VK_DOWN) M.Result = 1;
  }
};

class ControlsTest : public gvtest::TGVTest {
protected:
  // Clearing the log here drops anything left over from an earlier test. The form is 400 x 300 at
  // (100, 50) with a single border.
  void SetUp() override {
    TGVTest::SetUp();
    UseFixedTextEngine();
    Host = HeadlessHost();
    Log().clear();
    Form = New<TForm>(nullptr);
    Form->SetBounds(100, 50, 400, 300);
    Form->SetBorderStyle(bsSingle);
  }
  // The log is cleared after Free, so anything logged while the form and its probes are destroyed
  // is discarded.
  void TearDown() override {
    Form->Free();
    Log().clear();
    TGVTest::TearDown();
  }
  // The form both owns and parents each probe, so it is freed with the form unless a test frees it
  // sooner.
  TProbe* Probe(const std::string& Name, int X, int Y, int W = 100, int H = 80) {
    auto* p = New<TProbe>(Form);
    p->SetName(Name);
    p->SetBounds(X, Y, W, H);
    p->SetParent(Form);
    return p;
  }
  // Processing messages after Show lets the paint, size and focus traffic of showing finish;
  // clearing the log afterwards makes every test start from an empty log.
  void ShowForm() {
    Form->Show();
    Host->ProcessMessages();
    Log().clear();
  }
  // Returns a copy and empties the log, so consecutive calls each see only what arrived between
  // them.
  std::vector<std::string> Take() {
    std::vector<std::string> r = Log();
    Log().clear();
    return r;
  }
  THeadlessHost* Host = nullptr;
  TForm* Form = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace gvtest
