// Drag and drop, hints, the edit control, modal forms with default and cancel buttons, the
// tree view and actions.
#include "ControlsFixture.h"
#include "controls/ActnList.h"
#include "controls/ComCtrls.h"
#include "controls/ExtCtrls.h"
#include "controls/Clipbrd.h"
#include "controls/StdCtrls.h"
#include "graphics/Canvases.h"

namespace gvtest {

// Starts a drag when moved with the left button, as a planner does.
class TDragSource : public TProbe {
public:
  void MouseMove(TShiftState Shift, int X, int Y) override {
    TProbe::MouseMove(Shift, X, Y);
    if (Shift.Contains(ssLeft) && !Dragging()) BeginDrag(false);
  }
};

class DragTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Src = New<TDragSource>(Form);
    Src->SetName("S");
    Src->SetBounds(10, 10, 100, 80);
    Src->SetParent(Form);
    Dst = Probe("T", 200, 10);
    Dst->OnDragOver = [this](TObject*, TObject* Source, int X, int Y, TDragState, bool& Accept) {
      Accept = Source == Src && X < 50;
    };
    ShowForm();
  }
  TDragSource* Src = nullptr;
  TProbe* Dst = nullptr;
};

Lines DragNotes(const Lines& L) {
  Lines out;
  for (const std::string& s : L)
    if (s.find("Drag") != std::string::npos || s.find("Click") != std::string::npos || s.find("Up") != std::string::npos)
      out.push_back(s);
  return out;
}

TEST_F(DragTest, DragFromOneControlToAnotherEntersMovesLeavesAndDrops) {
  Host->Drag(Src, 10, 10, Dst, 20, 30, 3);
  // BeginDrag releases the press (Click, Up), then enter/move over the target, leave before the drop.
  EXPECT_EQ(DragNotes(Take()), (Lines{"S:Click", "S:Up", "T:DragEnter", "T:DragMove", "T:DragLeave", "T:DragDrop 20,30",
                                      "S:EndDrag T"}));
  EXPECT_FALSE(Src->Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragTest, ASourceFreedByTheDropGetsNoEndDrag) {
  Dst->OnDragDrop = [this](TObject*, TObject*, int, int) { FreeAndNil(Src); };
  Host->Drag(Src, 10, 10, Dst, 20, 30, 3);
  Lines notes = DragNotes(Take());
  EXPECT_EQ(notes.back(), "T:DragDrop 20,30");
  EXPECT_EQ(Src, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragTest, ThresholdCursorsRefusalAndEscape) {
  Host->MouseDown(Src, 10, 10);
  Host->MouseMove(Src, 11, 10);  // starts the drag machinery, below the threshold
  EXPECT_TRUE(Src->Dragging());
  Host->MouseMove(Src, 15, 10);  // 4 pixels from where the drag began: not yet
  EXPECT_EQ(Host->CursorId(), crArrow);
  Take();
  Host->MouseMove(Src, 16, 10);  // 5 pixels: the drag is on, over its own source
  EXPECT_EQ(Host->CursorId(), crNoDrop);
  Host->MouseMove(Dst, 10, 10);
  EXPECT_EQ(Host->CursorId(), crDrag);
  Host->MouseMove(Dst, 60, 10);  // the target refuses here
  EXPECT_EQ(Host->CursorId(), crNoDrop);
  Host->MouseMove(Dst, 10, 10);
  Take();
  Host->Key(VK_ESCAPE);
  EXPECT_EQ(DragNotes(Take()), (Lines{"T:DragLeave", "S:EndDrag nil"}));
  EXPECT_FALSE(Src->Dragging());
  Host->MouseUp(Dst, 10, 10);
  Take();

  // A release over a refusing place drops nothing.
  Host->Drag(Src, 10, 10, Dst, 70, 10, 2);
  Lines notes = DragNotes(Take());
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "T:DragDrop 70,10"), 0);
  EXPECT_EQ(notes.back(), "S:EndDrag nil");
}

// Shows a two-line hint for its left half only.
class THinted : public TProbe {
protected:
  void CMHintShow(TCMHintShow& M) override {
    TProbe::CMHintShow(M);
    THintInfo* info = M.HintInfo();
    Note("HintShow " + std::to_string(info->CursorPos.X) + "," + std::to_string(info->CursorPos.Y));
    info->CursorRect = {0, 0, 50, Height()};
    info->HintStr = "Title\r\n10:00-11:30";
  }
};

TEST_F(ControlsTest, HintWithItsCursorRectangleShowsAfterThePauseAndCancels) {
  auto* h = New<THinted>(Form);
  h->SetName("H");
  h->SetBounds(10, 10, 100, 80);
  h->SetParent(Form);
  h->SetShowHint(true);
  h->SetHint("plain");
  ShowForm();
  Host->MouseMove(h, 20, 30);
  Host->Advance(499);
  EXPECT_FALSE(Application()->HintWindow()->Active());
  Host->Advance(1);
  ASSERT_TRUE(Application()->HintWindow()->Active());
  EXPECT_EQ(Application()->HintWindow()->Caption(), "Title\r\n10:00-11:30");
  // Both lines, inside the border and the margin.
  EXPECT_EQ(Application()->HintWindow()->Height(), 2 * 13 + 6);
  EXPECT_EQ(Application()->HintCursorRect(), (TRect{h->ClientToScreen({0, 0}).X, h->ClientToScreen({0, 0}).Y,
                                                    h->ClientToScreen({50, 80}).X, h->ClientToScreen({50, 80}).Y}));
  Lines log = Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "H:HintShow 20,30"), log.end());
  Host->MouseMove(h, 40, 30);  // still inside the cursor rectangle
  EXPECT_TRUE(Application()->HintWindow()->Active());
  Host->MouseMove(h, 60, 30);  // outside: the hint goes and comes back after the short pause
  EXPECT_FALSE(Application()->HintWindow()->Active());
  Host->Advance(50);
  EXPECT_TRUE(Application()->HintWindow()->Active());
  Application()->CancelHint();
  EXPECT_FALSE(Application()->HintWindow()->Active());
  EXPECT_EQ(Application()->HintControl(), nullptr);
}

// The in-place editor's shape: multi-line, margins, no border.
class TMultiEdit : public TCustomEdit {
protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomEdit::CreateParams(Params);
    Params.Style = (Params.Style & ~ES_AUTOHSCROLL) | ES_MULTILINE;
  }
  void CreateWnd() override {
    TCustomEdit::CreateWnd();
    Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, static_cast<LPARAM>(MAKELONG(2, 2)));
  }
};

TEST_F(ControlsTest, EditTypingInsertsAtTheCaretWithBackspaceAndShiftEnter) {
  auto* e = New<TMultiEdit>(Form);
  e->SetBorderStyle(bsNone);
  e->SetParent(Form);
  auto* single = New<TEdit>(Form);
  single->SetBounds(0, 100, 100, 21);
  single->SetParent(Form);
  ShowForm();
  EXPECT_EQ(e->Perform(EM_GETMARGINS), static_cast<LRESULT>(MAKELONG(2, 2)));
  EXPECT_EQ(e->ClientRect(), (TRect{0, 0, 121, 21}));  // no border
  EXPECT_EQ(single->ClientRect(), (TRect{0, 0, 96, 17}));
  e->SetFocus();
  Host->Type("ab");
  Host->Key(VK_RETURN, {ssShift});
  Host->Type("cd");
  Host->Key(VK_BACK);
  EXPECT_EQ(e->Text(), "ab\r\nc");
  Host->Key(VK_BACK);
  Host->Key(VK_BACK);
  EXPECT_EQ(e->Text(), "ab");
  Host->Key(VK_HOME);
  Host->Type("é");
  EXPECT_EQ(e->Text(), "éab");
  EXPECT_EQ(e->SelStart(), 1);
  // A single-line edit ignores Enter.
  single->SetFocus();
  Host->Type("x");
  Host->Key(VK_RETURN);
  EXPECT_EQ(single->Text(), "x");
}

// An edit keeps a selection as edit controls do: Shift with the arrows, Home and End, Ctrl+A
// and a double click select; typing and pasting replace the selection; Ctrl+C, Ctrl+X and
// Ctrl+V go through the clipboard; Ctrl+Z undoes the last change (typing counts as one).
TEST_F(ControlsTest, EditSelectionClipboardAndUndo) {
  auto* e = New<TEdit>(Form);
  e->SetBounds(0, 0, 200, 21);
  e->SetParent(Form);
  ShowForm();
  struct Case {
    std::vector<std::string> Steps;  // "^A" is Ctrl+A, "S-Left" Shift+Left, "dbl:W" a double click on word W
    std::string Text, Sel, Clip;
  };
  const Case cases[] = {
      {{"^A", "Client call"}, "Client call", "", ""},
      {{"^A"}, "Budget review", "Budget review", ""},
      {{"S-Home", "X"}, "X", "", ""},
      {{"Home", "S-End", "Y"}, "Y", "", ""},
      {{"S-Left", "S-Left", "S-Left", "S-Left", "S-Left", "S-Left"}, "Budget review", "review", ""},
      {{"S-Left", "S-Left", "S-Left", "S-Left", "S-Left", "S-Left", "plan"}, "Budget plan", "", ""},
      {{"S-Left", "S-Left", "S-Right"}, "Budget review", "w", ""},
      {{"S-Left", "S-Left", "S-Left", "Left", "-"}, "Budget rev-iew", "", ""},
      {{"Home", "S-Right", "S-Right", "Right", "-"}, "Bu-dget review", "", ""},
      {{"Home", "S-Right", "S-Right", "S-Right", "S-Right", "S-Right", "S-Right", "^X"}, " review", "", "Budget"},
      {{"Home", "S-Right", "S-Right", "S-Right", "S-Right", "S-Right", "S-Right", "^X", "End", "^V"},
       " reviewBudget", "", "Budget"},
      {{"^A", "^C", "End", "^V"}, "Budget reviewBudget review", "", "Budget review"},
      {{"S-Left", "S-Left", "S-Left", "S-Left", "S-Left", "S-Left", "^C", "Home", "^V"}, "reviewBudget review", "",
       "review"},
      {{"^A", "Z", "^Z"}, "Budget review", "Budget review", ""},
      {{" for Q3", "^Z"}, "Budget review", "", ""},
      {{"^Z"}, "Budget review", "", ""},
      {{"S-Left", "Del", "^Z"}, "Budget review", "w", ""},
      {{"dbl:review"}, "Budget review", "review", ""},
      {{"dbl:Budget", "Plan"}, "Plan review", "", ""},
      {{"^C"}, "Budget review", "", ""},  // nothing selected: the clipboard keeps its text
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& s : c.Steps) trace += s + " ";
    SCOPED_TRACE(trace);
    Clipboard()->SetAsText("");
    e->SetText("");
    e->SetText("Budget review");
    e->SetFocus();
    e->SetSelStart(13);
    for (const std::string& s : c.Steps) {
      if (s.size() == 2 && s[0] == '^') {
        Host->Key(static_cast<Word>(s[1]), {ssCtrl});
      } else if (s.rfind("dbl:", 0) == 0) {
        // The middle of the word, measured as the edit draws it.
        const std::string word = s.substr(4);
        const std::size_t at = e->Text().find(word);
        TDCGuard dc(e);
        SelectObject(dc, e->Font()->Handle());
        SIZE before{}, whole{};
        GetTextExtentPoint32A(dc, e->Text().data(), static_cast<int>(at), before);
        GetTextExtentPoint32A(dc, word.data(), static_cast<int>(word.size()), whole);
        Host->DblClick(e, before.cx + whole.cx / 2, 8);
      } else {
        const bool shift = s.rfind("S-", 0) == 0;
        const std::string key = shift ? s.substr(2) : s;
        const Word vk = key == "Left" ? VK_LEFT : key == "Right" ? VK_RIGHT : key == "Home" ? VK_HOME
                        : key == "End" ? VK_END : key == "Del" ? VK_DELETE : 0;
        if (vk)
          Host->Key(vk, shift ? TShiftState{ssShift} : TShiftState{});
        else
          Host->Type(s);
      }
    }
    EXPECT_EQ(e->Text(), c.Text);
    EXPECT_EQ(e->SelText(), c.Sel);
    EXPECT_EQ(Clipboard()->AsText(), c.Clip);
  }
  // A read-only edit copies but neither cuts nor pastes.
  e->SetText("Budget review");
  e->SetReadOnly(true);
  Host->Key('A', {ssCtrl});
  Host->Key('C', {ssCtrl});
  Host->Key(VK_END, {ssShift});
  Host->Key('X', {ssCtrl});
  EXPECT_EQ(e->Text(), "Budget review");
  EXPECT_EQ(Clipboard()->AsText(), "Budget review");
  Host->Key(VK_END);
  Host->Key('V', {ssCtrl});
  EXPECT_EQ(e->Text(), "Budget review");
}

// The selection shows: highlighted while the edit has the focus.
TEST_F(ControlsTest, EditPaintsItsSelectionHighlighted) {
  auto* e = New<TEdit>(Form);
  e->SetBounds(0, 0, 200, 21);
  e->SetParent(Form);
  ShowForm();
  e->SetText("Budget review");
  e->SetFocus();
  auto highlighted = [&] {
    TOwned<TRasterCanvas> c(New<TRasterCanvas>(e->Width(), e->Height()));
    e->PaintTo(c.Get(), 0, 0);
    int n = 0;
    for (int y = 0; y < e->Height(); ++y)
      for (int x = 0; x < e->Width(); ++x) n += static_cast<COLORREF>(c->Pixels(x, y)) == ColorToRGB(clHighlight);
    return n;
  };
  EXPECT_EQ(highlighted(), 0);
  e->SelectAll();
  const int all = highlighted();
  EXPECT_GT(all, 13 * 6 * 8);
  e->SetSelStart(0);
  e->SetSelLength(6);
  EXPECT_GT(highlighted(), 0);
  EXPECT_LT(highlighted(), all);
  Form->SetFocus();
  Form->SetActiveControl(nullptr);
  EXPECT_EQ(highlighted(), 0);
}

class ModalTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Ok = New<TButton>(Form);
    Ok->SetParent(Form);
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    Cancel = New<TButton>(Form);
    Cancel->SetBounds(100, 0, 75, 25);
    Cancel->SetParent(Form);
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    Edit = New<TEdit>(Form);
    Edit->SetBounds(0, 50, 100, 21);
    Edit->SetParent(Form);
    Edit->SetTabOrder(0);
  }
  TButton* Ok = nullptr;
  TButton* Cancel = nullptr;
  TEdit* Edit = nullptr;
};

TEST_F(ModalTest, EnterClicksTheDefaultButtonAndEscapeTheCancelButton) {
  Host->Schedule([&] {
    EXPECT_TRUE(Edit->Focused());  // the first control in tab order
    Host->Key(VK_RETURN);
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_FALSE(Form->Visible());
  Host->Schedule([&] { Host->Key(VK_ESCAPE); });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
  // A focused button takes Enter for itself.
  Host->Schedule([&] {
    Cancel->SetFocus();
    Host->Key(VK_RETURN);
  });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(ModalTest, CloseQueryCanRefuseAndAModalLoopWithoutInputEnds) {
  int asked = 0;
  Form->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++asked > 1; };
  Host->Schedule([&] { Host->Click(Ok, 5, 5); });
  Host->Schedule([&] {
    EXPECT_TRUE(Form->Visible());  // the first close was refused
    Host->Click(Ok, 5, 5);
  });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_EQ(asked, 2);
  EXPECT_THROW(Form->ShowModal(), EInvalidOperation);  // nothing would ever close it
  EXPECT_FALSE(Form->Visible());
  Form->Show();
  EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
}

// A timer that runs for ever (a poll) is no input: a modal loop with nothing else to wait for
// reports that none can come, after the timer's first tick. A timer that ends the loop still
// does.
TEST_F(ModalTest, AModalLoopWithARunningTimerAndNoInputEnds) {
  auto* poll = New<TTimer>(Form);
  poll->SetInterval(1000);
  int ticks = 0;
  // The loop would otherwise wait for ever; give up after many ticks so the test fails instead.
  poll->OnTimer = [&](TObject*) {
    if (++ticks == 500) Form->SetModalResult(mrAbort);
  };
  EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(Form->Visible());
  // Two timers: each ticks once.
  auto* other = New<TTimer>(Form);
  other->SetInterval(1500);
  int otherTicks = 0;
  other->OnTimer = [&](TObject*) { ++otherTicks; };
  ticks = 0;
  EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(otherTicks, 1);
  other->SetEnabled(false);
  poll->OnTimer = [&](TObject*) { Form->SetModalResult(mrOk); };
  EXPECT_EQ(Form->ShowModal(), mrOk);
}

TEST_F(ModalTest, AnActionEnablesItsButtonAtIdleAndRunsOnClick) {
  auto* list = New<TActionList>(Form);
  auto* action = New<TAction>(list);
  action->SetActionList(list);
  action->SetCaption("OK");
  bool allowed = false;
  int executed = 0;
  action->OnUpdate = [&](TObject*) { action->SetEnabled(allowed); };
  action->OnExecute = [&](TObject*) {
    ++executed;
    Form->SetModalResult(mrOk);
  };
  Ok->SetModalResult(mrNone);
  Ok->SetAction(action);
  EXPECT_EQ(Ok->Caption(), "OK");
  ShowForm();
  Host->Idle();
  EXPECT_FALSE(Ok->Enabled());
  Host->Click(Ok, 5, 5);
  EXPECT_EQ(executed, 0);
  allowed = true;
  Host->Idle();
  EXPECT_TRUE(Ok->Enabled());
  Host->Click(Ok, 5, 5);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  action->Free();
  EXPECT_EQ(Ok->Action(), nullptr);
}

TEST_F(ControlsTest, TreeSortsOneLevelExpandsAndSelects) {
  auto* tree = New<TTreeView>(Form);
  tree->SetBounds(0, 0, 200, 200);
  tree->SetParent(Form);
  TTreeNodes* items = tree->Items();
  TTreeNode* store = items->AddChild(nullptr, "Store");
  TTreeNode* b = items->AddChild(store, "beta");
  items->AddChild(store, "Alpha");
  items->AddChild(b, "z");
  items->AddChild(b, "y");
  store->SetImageIndex(6);
  b->SetData(reinterpret_cast<void*>(1));
  store->AlphaSort();
  store->Expand(false);
  EXPECT_EQ(store->Item(0)->Text(), "Alpha");
  EXPECT_EQ(b->Item(0)->Text(), "z");  // one level only
  EXPECT_EQ(items->Count(), 5);
  EXPECT_EQ(items->Item(2)->Text(), "beta");
  EXPECT_EQ(b->Parent(), store);
  EXPECT_EQ(b->Level(), 1);
  ASSERT_EQ(tree->VisibleNodes().size(), 3u);  // beta is not expanded
  tree->SetTopItem(items->GetFirstNode());
  EXPECT_EQ(tree->TopItem(), store);
  ShowForm();
  int h = tree->ItemHeight();
  Host->Click(tree, 60, 2 * h + 2);
  ASSERT_EQ(tree->Selected(), b);
  EXPECT_EQ(b->Data(), reinterpret_cast<void*>(1));
  b->Free();
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(items->Count(), 2);
}

TEST_F(ControlsTest, LabelSizesToItsCaptionAndShowsAmpersandsWhenAsked) {
  auto* label = New<TLabel>(Form);
  label->SetParent(Form);
  label->SetCaption("A&B");
  EXPECT_EQ(label->Width(), 2 * 6);
  label->SetShowAccelChar(false);
  EXPECT_EQ(label->Width(), 3 * 6);
  EXPECT_EQ(label->Height(), 13);
}

}  // namespace gvtest
