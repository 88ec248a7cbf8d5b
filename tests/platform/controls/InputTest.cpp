// Mouse, keyboard, focus, timers and the message loop as the controls receive them.
#include "ControlsFixture.h"
#include "controls/ExtCtrls.h"

namespace gvtest {

// The log shows that Click is raised before MouseUp is called, and that the press already holds
// the capture when MouseDown runs.
TEST_F(ControlsTest, ClickAndDoubleClickOrderWithCapture) {
  TProbe* a = Probe("A", 10, 10);
  ShowForm();
  Host->Click(a, 5, 5);
  // The release goes to the capture holder without WM_SETCURSOR.
  EXPECT_EQ(Take(), (Lines{"A:WM_SETCURSOR", "A:Down+Capture", "A:Click", "A:Up"}));
  EXPECT_EQ(GetCapture(), nullptr);

  // 600 ms is past the 500 ms double-click time, so the click that follows is not paired with the
  // first one.
  Host->Advance(600);  // past the double-click time: two single clicks
  Host->Click(a, 5, 5);
  Host->Advance(100);
  Host->Click(a, 6, 5);
  Lines log = Take();
  // The second press, 100 ms and 1 pixel later, raises DblClick before MouseDown (now carrying
  // ssDouble), and its release gives no Click.
  Lines expected{"A:WM_SETCURSOR", "A:Down+Capture", "A:Click", "A:Up",
                 "A:WM_SETCURSOR", "A:DblClick",     "A:Down+Double+Capture", "A:Up"};
  EXPECT_EQ(log, expected);

  // A second press later than the double-click time is a plain press.
  Host->Advance(600);
  Host->Click(a, 5, 5);
  // 501 ms is one past the 500 ms limit.
  Host->Advance(501);
  Host->Click(a, 5, 5);
  log = Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "A:DblClick"), 0);
  EXPECT_EQ(GetDoubleClickTime(), 500u);
}

TEST_F(ControlsTest, CaptureKeepsTheMouseAndReleaseOutsideGivesNoClick) {
  TProbe* a = Probe("A", 10, 10);
  TProbe* b = Probe("B", 200, 10);
  ShowForm();
  Host->MouseDown(a, 5, 5);
  // B is at x 200 and A at x 10 on the form, so B's (5, 5) is A's (195, 5).
  Host->MouseMove(b, 5, 5);  // over B, but A holds the capture: no WM_SETCURSOR, A moves
  Host->MouseUp(b, 5, 5);
  EXPECT_EQ(Take(), (Lines{"A:WM_SETCURSOR", "A:Down+Capture", "A:Move 195,5", "A:Up"}));
}

TEST_F(ControlsTest, AGraphicControlFreedWhileHoldingTheCaptureReleasesIt) {
  auto* g = New<TGraphicControl>(Form);
  g->SetBounds(10, 10, 50, 40);
  g->SetParent(Form);
  TProbe* b = Probe("B", 200, 10);
  ShowForm();
  Host->MouseDown(g, 5, 5);
  // A graphic control has no window, so its parent form holds the capture for it; freeing g has to
  // release it, or the form would keep taking the mouse.
  ASSERT_EQ(GetCapture(), Form);
  g->Free();
  EXPECT_EQ(GetCapture(), nullptr);
  Host->MouseUp(b, 5, 5);
  Take();
  Host->Click(b, 5, 5);  // the form no longer takes the mouse
  EXPECT_EQ(Take(), (Lines{"B:WM_SETCURSOR", "B:Down+Capture", "B:Click", "B:Up"}));
}

TEST_F(ControlsTest, SetCursorComesBeforeEveryMouseMoveAndSetsTheCursor) {
  TProbe* a = Probe("A", 10, 10);
  a->SetCursorTo = crSizeWE;
  ShowForm();
  Host->MouseMove(a, 3, 4);
  EXPECT_EQ(Take(), (Lines{"A:WM_SETCURSOR", "A:Move 3,4"}));
  EXPECT_EQ(Host->CursorId(), crSizeWE);
  a->SetCursorTo = crDefault;
  a->SetCursor(crHandPoint);
  Host->MouseMove(a, 5, 4);
  EXPECT_EQ(Host->CursorId(), crHandPoint);
  a->SetCursor(crDefault);
  Host->MouseMove(a, 6, 4);
  // A cursor left at crDefault shows as crArrow.
  EXPECT_EQ(Host->CursorId(), crArrow);
}

TEST_F(ControlsTest, WheelNotchesAndSyntheticReleaseGoToTheCaptureHolderOnly) {
  TProbe* a = Probe("A", 10, 10);
  TProbe* b = Probe("B", 200, 10);
  ShowForm();
  a->SetFocus();
  Take();
  // A delta of 2 gives two WheelUp calls, and -1 gives one WheelDown.
  Host->Wheel(a, 5, 5, 2);
  Host->Wheel(a, 5, 5, -1);
  EXPECT_EQ(Take(), (Lines{"A:WheelUp", "A:WheelUp", "A:WheelDown"}));

  Host->MouseDown(b, 5, 5);
  Take();
  // A synthetic release carries no point of its own, yet it still reaches B because B holds the
  // capture.
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  Host->ProcessMessages();
  EXPECT_EQ(Take(), (Lines{"B:Click", "B:Up"}));
  EXPECT_EQ(GetCapture(), nullptr);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);  // no capture: nobody gets it
  Host->ProcessMessages();
  EXPECT_TRUE(Take().empty());
}

TEST_F(ControlsTest, FocusMessagesInOrderAndNoneToAControlBeingDestroyed) {
  TProbe* a = Probe("A", 10, 10);
  TProbe* b = Probe("B", 200, 10);
  ShowForm();
  a->SetFocus();
  Take();
  b->SetFocus();
  // The control losing focus gets WM_KILLFOCUS before Exit, and the one gaining it gets Enter
  // before WM_SETFOCUS.
  EXPECT_EQ(Take(), (Lines{"A:WM_KILLFOCUS", "A:Exit", "B:Enter", "B:WM_SETFOCUS"}));
  EXPECT_TRUE(b->Focused());
  EXPECT_FALSE(a->Focused());
  EXPECT_EQ(Form->ActiveControl(), b);

  // Freeing the focused control logs nothing and leaves the focus on the form with no active
  // control.
  b->Free();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(GetFocus(), Form);
  EXPECT_EQ(Form->ActiveControl(), nullptr);
  a->SetFocus();
  EXPECT_EQ(Take(), (Lines{"A:Enter", "A:WM_SETFOCUS"}));

  a->SetVisible(false);
  EXPECT_FALSE(a->CanFocus());
  EXPECT_THROW(a->SetFocus(), EInvalidOperation);
}

TEST_F(ControlsTest, KeysGoThroughSpecialKeyAskAndCharsToTheControlFocusedWhenTheyArrive) {
  TProbe* a = Probe("A", 10, 10);
  TProbe* b = Probe("B", 200, 10);
  a->SetTabStop(true);
  b->SetTabStop(true);
  ShowForm();
  a->SetFocus();
  Take();
  // Without CM_WANTSPECIALKEY an arrow is a dialog key: the form moves the focus.
  Host->Key(VK_RIGHT);
  EXPECT_TRUE(b->Focused());
  Take();
  b->WantArrows = true;
  Host->Key(VK_LEFT);
  // 37 is VK_LEFT; because the probe now wants arrows, the focus stays on B.
  EXPECT_EQ(Take(), (Lines{"B:KeyDown 37"}));
  EXPECT_TRUE(b->Focused());

  // A key handler that moves the focus: the character goes to the new focus.
  b->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
    if (Key == VK_SPACE) a->SetFocus();
  };
  Host->Key(VK_SPACE);
  Lines log = Take();
  EXPECT_EQ(log.back(), "A:KeyPress 32");
  Host->Type("x");
  // 88 is the key code of X and 120 the character 'x'.
  EXPECT_EQ(Take(), (Lines{"A:KeyDown 88", "A:KeyPress 120"}));
}

TEST_F(ControlsTest, KeyPreviewGivesTheFormTheKeysFirst) {
  TProbe* a = Probe("A", 10, 10);
  ShowForm();
  a->SetFocus();
  Take();
  Form->SetKeyPreview(true);
  // With KeyPreview the form sees each character first; zeroing 'q' swallows it, so A still gets
  // both key downs (81, 87) but only the press of 'w' (119).
  Form->OnKeyPress = [](TObject*, Char& Key) {
    if (Key == 'q') Key = 0;
  };
  Host->Type("qw");
  EXPECT_EQ(Take(), (Lines{"A:KeyDown 81", "A:KeyDown 87", "A:KeyPress 119"}));
}

TEST_F(ControlsTest, TimersRunOnTheVirtualClockThroughTheQueue) {
  TProbe* a = Probe("A", 10, 10);
  ShowForm();
  TDateTime start = Now();
  // Timer id 2 fires every 200 ms: nothing by 199 ms, then ticks at 200, 400, 600, 800 and 1000,
  // which is five. Now() follows the virtual clock.
  SetTimer(a, 2, 200);
  Host->Advance(199);
  EXPECT_TRUE(Take().empty());
  Host->Advance(801);
  EXPECT_EQ(Take().size(), 5u);
  EXPECT_NEAR((Now() - start) * MSecsPerDay, 1000, 0.01);
  // Setting the id again restarts it.
  Host->Advance(150);
  // Setting it again 150 ms into a period restarts the count, so the next tick comes 200 ms after
  // this call, not 50 ms.
  SetTimer(a, 2, 200);
  Host->Advance(150);
  EXPECT_TRUE(Take().empty());
  Host->Advance(50);
  EXPECT_EQ(Take(), (Lines{"A:WM_TIMER 2"}));
  EXPECT_TRUE(KillTimer(a, 2));
  Host->Advance(1000);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(KillTimer(a, 2));
  // A window that ends takes its timers along.
  SetTimer(a, 1, 100);
  a->Free();
  Host->Advance(500);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ControlsTest, ATimerFreedByItsOwnHandlerKeepsTheHandlerToItsEnd) {
  auto* timer = New<TTimer>(nullptr);
  timer->SetInterval(100);
  int ticks = 0;
  int* counter = &ticks;
  // The handler captures timer by reference, so FreeAndNil nulls the test's own variable and no
  // further tick can fire. It then uses only the counter pointer it holds.
  timer->OnTimer = [&timer, counter](TObject*) {
    FreeAndNil(timer);
    ++*counter;  // the handler's own state, after its timer is gone
  };
  Host->Advance(500);
  EXPECT_EQ(timer, nullptr);
  EXPECT_EQ(ticks, 1);
}

TEST_F(ControlsTest, ExceptionsOfHandlersAreReportedAndTheLoopGoesOn) {
  TProbe* a = Probe("A", 10, 10);
  ShowForm();
  std::vector<std::string> reported;
  // Each click's exception is passed to OnException, and the loop goes on to deliver the next
  // click.
  Application()->OnException = [&](TObject*, const Exception& E) { reported.push_back(E.Message()); };
  a->OnClick = [](TObject*) { throw EConvertError("bad click"); };
  Host->Click(a, 5, 5);
  Host->Click(a, 50, 5);
  EXPECT_EQ(reported, (std::vector<std::string>{"bad click", "bad click"}));
  // Perform runs the window procedure directly: the exception goes on.
  a->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(1, 1));
  EXPECT_THROW(a->Perform(WM_LBUTTONUP, 0, PointToLParam(1, 1)), EConvertError);
  EXPECT_EQ(reported.size(), 2u);
}

TEST_F(ControlsTest, TimerComponentAndApplicationRunEndWhenTheMainFormCloses) {
  TForm* main = nullptr;
  Application()->CreateForm(main);
  auto* timer = New<TTimer>(main);
  timer->SetInterval(100);
  int ticks = 0;
  bool busy = true;
  // While busy is true the close is refused; the handler clears busy between two Close calls, so
  // the second Close succeeds and ends Run.
  main->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = !busy; };
  timer->OnTimer = [&](TObject*) {
    // The timer is disabled first, so no further tick fires during the closing and ticks stays at
    // 1.
    timer->SetEnabled(false);
    ++ticks;
    main->Close();  // refused while busy
    busy = false;
    main->Close();
  };
  Application()->Run();
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(Application()->Terminated());
  main->Free();
}

}  // namespace gvtest
