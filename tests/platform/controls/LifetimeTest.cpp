// Handles, device contexts and references to controls that end before the code holding them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ControlsFixture.h"
#include "GVTestBase.h"
#include "controls/ActnList.h"
#include "controls/StdCtrls.h"

namespace gvtest {
namespace {

// Frees its victim when told of a dialog key or an action change.
class TKiller : public TProbe {
public:
  using TProbe::DestroyHandle;
  TControl* Victim = nullptr;
  void ActionChange(TBasicAction* Sender, bool CheckDefaults) override {
    Note("ActionChange");
    if (Victim) std::exchange(Victim, nullptr)->Free();
  }

protected:
  void CMDialogKey(TWMKey& M) override {
    Note("DialogKey");
    if (Victim) std::exchange(Victim, nullptr)->Free();
  }
};

class ControlLifetimeTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    Log().clear();
    Form = Own(New<TForm>(nullptr));
    Form->SetBounds(100, 50, 400, 300);
    Form->Show();
    HostProcessMessages();
  }
  // Presses on Source (which drags automatically) and moves the drag over Target twice.
  static void DragOver(TProbe* Source, TProbe* Target) {
    Source->SetDragMode(dmAutomatic);
    auto* host = HeadlessHost();
    host->MouseMove(Source, 10, 10);
    host->MouseDown(Source, 10, 10);
    host->MouseMove(Target, 20, 20);
    host->MouseMove(Target, 25, 25);
  }
  TProbe* NewProbe(const std::string& Name) {
    auto* p = New<TProbe>(Form);
    p->SetName(Name);
    p->SetParent(Form);
    p->HandleNeeded();
    return p;
  }
  TForm* Form = nullptr;
};

// A handle whose control was freed is no window: every message function refuses it without
// reading the freed object (AddressSanitizer sees any such read).
TEST_F(ControlLifetimeTest, AFreedControlsHandleIsNoWindow) {
  TProbe* probe = NewProbe("P");
  HWND h = probe->Handle();
  ASSERT_TRUE(IsWindow(h));
  probe->Free();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
  EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
  EXPECT_EQ(FindControl(h), nullptr);
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_FALSE(InvalidateRect(h, nullptr, true));
  TRect r;
  EXPECT_FALSE(GetClientRect(h, r));
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
  EXPECT_EQ(GetDC(h), nullptr);
  HostProcessMessages();
}

// The guard gives its context back on every path, and a context that ended with its window is
// not given back twice.
TEST_F(ControlLifetimeTest, DCGuardReleasesOnceAndOutlivesItsWindow) {
  auto* probe = New<TKiller>(Form);
  probe->SetParent(Form);
  probe->HandleNeeded();
  {
    TDCGuard dc(probe->Handle());
    ASSERT_NE(dc.DC(), nullptr);
    probe->DestroyHandle();
    EXPECT_EQ(dc.DC(), nullptr);
  }
  EXPECT_THROW(
      {
        TDCGuard dc(probe->Handle(), true);
        ASSERT_NE(dc.DC(), nullptr);
        throw Exception("painter failed");
      },
      Exception);
  TDCGuard none(nullptr);
  EXPECT_NE(none.DC(), nullptr);  // a screen context
  TDCGuard moved = std::move(none);
  EXPECT_EQ(none.DC(), nullptr);
  EXPECT_NE(moved.DC(), nullptr);
}

// A control that ends while a broadcast or an action walks the controls is skipped, not read.
TEST_F(ControlLifetimeTest, ControlsEndingDuringAWalkAreSkipped) {
  auto* killer = New<TKiller>(Form);
  killer->SetName("K");
  killer->SetParent(Form);
  TProbe* victim = NewProbe("V");
  killer->Victim = victim;
  Log().clear();
  TWMKey key;
  key.Msg = CM_DIALOGKEY;
  Form->Broadcast(key);
  EXPECT_EQ(Log(), (std::vector<std::string>{"K:DialogKey"}));

  auto* action = Own(New<TAction>(nullptr));
  TProbe* second = NewProbe("W");
  killer->SetAction(action);
  second->SetAction(action);
  killer->Victim = second;
  Log().clear();
  action->SetCaption("Go");
  EXPECT_EQ(Log(), (std::vector<std::string>{"K:ActionChange"}));
}

// A drag whose target ends under the mouse goes on without it.
TEST_F(ControlLifetimeTest, ADragOutlivesItsTarget) {
  TProbe* source = NewProbe("S");
  TProbe* target = NewProbe("T");
  target->SetBounds(200, 0, 100, 80);
  HostProcessMessages();
  DragOver(source, target);
  ASSERT_TRUE(source->Dragging());
  target->Free();
  auto* host = HeadlessHost();
  host->MouseMove(source, 30, 30);
  host->MouseUp(source, 30, 30);
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(Log().back(), "S:EndDrag nil");
}

// A graphic control whose paint ends its parent's window ends the parent's paint there: the
// context went with the window, so neither the parent nor the next child draws on it.
TEST_F(ControlLifetimeTest, AChildsPaintThatEndsTheWindowEndsThePaint) {
  class TPainter : public TGraphicControl {
  public:
    std::function<void()> OnPainted;
    int Paints = 0;

  protected:
    void Paint() override {
      ++Paints;
      Canvas()->FillRect(ClientRect());
      if (OnPainted) OnPainted();
    }
  };
  auto* parent = New<TKiller>(Form);
  parent->SetParent(Form);
  parent->SetBounds(0, 0, 200, 100);
  auto* first = New<TPainter>(Form);
  first->SetParent(parent);
  first->SetBounds(0, 0, 50, 50);
  auto* second = New<TPainter>(Form);
  second->SetParent(parent);
  second->SetBounds(60, 0, 50, 50);
  HostProcessMessages();
  ASSERT_EQ(second->Paints, 1);
  first->OnPainted = [&] {
    first->OnPainted = nullptr;
    parent->DestroyHandle();
  };
  parent->Invalidate();
  HostProcessMessages();
  EXPECT_EQ(first->Paints, 2);
  EXPECT_EQ(second->Paints, 1);
}

// A drag object that the start handler supplied and that is freed during the drag ends the
// drag as cancelled: the target hears that the drag left (with no source, the object being
// gone), the source that it ended over nothing, and the mouse is free again.
TEST_F(ControlLifetimeTest, ADragWhoseObjectIsFreedEnds) {
  struct Case {
    const char* Name;
    bool ByTheTarget;  // freed by the target's move handling, else between two moves
  } cases[] = {{"freed as the target hears of a move", true}, {"freed between moves", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TProbe* source = NewProbe("S");
    TProbe* target = NewProbe("T");
    target->SetBounds(200, 0, 100, 80);
    HostProcessMessages();
    TDragObject* object = nullptr;
    source->OnStartDrag = [&](TObject*, TDragObject*& Obj) { Obj = object = New<TDragObject>(); };
    std::vector<TObject*> sources;
    target->OnDragOver = [&](TObject*, TObject* Src, int, int, TDragState State, bool&) {
      sources.push_back(Src);
      if (c.ByTheTarget && State == dsDragMove && sources.size() > 3)
        if (object) std::exchange(object, nullptr)->Free();
    };
    DragOver(source, target);
    ASSERT_TRUE(source->Dragging());
    EXPECT_EQ(sources.back(), object);
    auto* host = HeadlessHost();
    Log().clear();
    if (!c.ByTheTarget) std::exchange(object, nullptr)->Free();
    host->MouseMove(target, 30, 30);
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
    const auto leave = std::find(Log().begin(), Log().end(), "T:DragLeave");
    EXPECT_NE(leave, Log().end());
    EXPECT_NE(std::find(leave, Log().end(), "S:EndDrag nil"), Log().end());
    EXPECT_EQ(sources.back(), nullptr);
    // The release that follows is an ordinary one: no drop.
    host->MouseUp(target, 30, 30);
    EXPECT_EQ(std::find_if(Log().begin(), Log().end(), [](const std::string& L) { return L.rfind("T:DragDrop", 0) == 0; }),
              Log().end());
    source->Free();
    target->Free();
  }
}

}  // namespace
}  // namespace gvtest
