// Plan items freed inside a source's update bracket: the planners let go of them at once, so
// a paint (or a message loop of a dialog) inside the bracket reads no freed item.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GVDay.h"
#include "GVMonth.h"
#include "GVPlanners.h"
#include "GVTestBase.h"
#include "GVTmline.h"
#include "GVYear.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "rtl/Lifetime.h"

using namespace vcl;

namespace {

// A view that shows every item of its source in one container and paints their titles.
class TTitlesView : public TGVBasePlanner {
public:
  void Create(TComponent* AOwner) override {
    FShown = New<TGVDisplayItems>();
    TGVBasePlanner::Create(AOwner);
  }
  void Destroy() noexcept override {
    FreeAndNil(FShown);
    TGVBasePlanner::Destroy();
  }
  void SourceChanged() override {
    TGVBasePlanner::SourceChanged();
    ++SourceChanges;
    auto update = UpdateGuard(FShown);
    FShown->Clear();
    if (Source())
      for (int i = 0; i < Source()->Count(); ++i) FShown->Add(Source()->Items(i), 0);
    Invalidate();
    // As the views do on every change.
    RequestItems(0, 1);
  }
  void ForEachItemList(const std::function<void(TGVDisplayItems*)>& Action) override { Action(FShown); }
  void Select(TGVPlanItem* Item) { SelectedItemList()->Add(Item); }
  using TGVBasePlanner::SetHotItem;
  using TGVBasePlanner::SetPendingEditItem;

  std::vector<std::string> Painted;
  int SourceChanges = 0;

protected:
  void Paint() override {
    Painted.clear();
    for (int i = 0; i < FShown->Count(); ++i) {
      TGVDisplayItem* d = FShown->Items(i);
      Canvas()->TextOut(2, 2 + 14 * i, d->PlanItem()->Title());
      Painted.push_back(d->PlanItem()->Title());
    }
  }

private:
  TGVDisplayItems* FShown = nullptr;
};

class ItemLifetime : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    Form = Own(New<TForm>(nullptr));
    Form->SetBounds(0, 0, 300, 200);
    Source = New<TGVPlannerSource>(Form);
    Source->OnChange = [this](TObject*) { ++Changes; };
    View = New<TTitlesView>(Form);
    View->SetBounds(0, 0, 200, 150);
    View->SetParent(Form);
    View->SetSource(Source);
    Form->Show();
    HeadlessHost()->ProcessMessages();
  }
  TGVPlanItem* Add(const std::string& Title, int Hour) {
    return Source->AddItem("", Title, At(Hour), At(Hour + 1), false, false, clNone, bsBusy);
  }
  static TDateTime At(int Hour) { return StartTime() - 9 * OneHour + Hour * OneHour; }
  // Paints through the message loop, as a dialog shown inside the bracket would.
  std::vector<std::string> Paint() {
    View->Invalidate();
    HeadlessHost()->ProcessMessages();
    return View->Painted;
  }

  TForm* Form = nullptr;
  TGVPlannerSource* Source = nullptr;
  TTitlesView* View = nullptr;
  int Changes = 0;
};

}  // namespace

TEST_F(ItemLifetime, APaintInsideABracketThatFreesItemsReadsOnlyLiveItems) {
  TGVPlanItem* a = Add("A", 9);
  TGVPlanItem* b = Add("B", 10);
  TGVPlanItem* c = Add("C", 11);
  TGVPlanItem* d = Add("D", 12);
  ASSERT_EQ(Paint(), (std::vector<std::string>{"A", "B", "C", "D"}));
  View->Select(b);
  View->Select(c);
  View->SetHotItem(c);
  View->SetPendingEditItem(d);
  Source->OnItemDelete = [&](TObject*, TGVPlanItem*) { EXPECT_EQ(Paint().size(), 4u); };
  Changes = 0;

  Source->BeginUpdate();
  a->SetTitle("A2");  // held for the bracket's change
  b->Delete();
  Source->Remove(c);
  EXPECT_EQ(Paint(), (std::vector<std::string>{"A2", "D"}));
  EXPECT_EQ(View->SelectedCount(), 0);
  EXPECT_EQ(View->HotItem(), nullptr);
  EXPECT_EQ(View->PendingEditItem(), d);
  const int heard = View->SourceChanges;
  // Clear's own bracket delivers what is pending as it closes: the links once, then OnChange.
  Source->Clear();
  EXPECT_EQ(View->SourceChanges, heard + 1);
  EXPECT_TRUE(Paint().empty());
  EXPECT_EQ(View->PendingEditItem(), nullptr);
  EXPECT_EQ(Changes, 1);
  Source->EndUpdate();
  EXPECT_EQ(View->SourceChanges, heard + 1);
  EXPECT_EQ(Changes, 1);  // nothing was left pending
  EXPECT_TRUE(Paint().empty());
}

// A bracket that only adds and changes items still reaches the planner once, at its end.
TEST_F(ItemLifetime, OtherChangesWaitForTheBracket) {
  TGVPlanItem* a = Add("A", 9);
  const int heard = View->SourceChanges;
  Source->BeginUpdate();
  a->SetTitle("A2");
  Add("B", 10);
  EXPECT_EQ(View->SourceChanges, heard);
  Source->EndUpdate();
  EXPECT_EQ(View->SourceChanges, heard + 1);
  EXPECT_EQ(Paint(), (std::vector<std::string>{"A2", "B"}));
}

// Each planner hears a bracket that frees items once, at its end; meanwhile it has already let
// go of them.
TEST_F(ItemLifetime, EachPlannerHearsABracketThatFreesItemsOnceAtItsEnd) {
  auto* other = New<TTitlesView>(Form);
  other->SetParent(Form);
  other->SetSource(Source);
  Add("A", 9);
  TGVPlanItem* b = Add("B", 10);
  TGVPlanItem* c = Add("C", 11);
  const int heard = View->SourceChanges, otherHeard = other->SourceChanges;
  Changes = 0;
  Source->BeginUpdate();
  b->Delete();
  Source->Remove(c);
  EXPECT_EQ(View->SourceChanges, heard);
  EXPECT_EQ(other->SourceChanges, otherHeard);
  EXPECT_EQ(Paint(), std::vector<std::string>{"A"});
  EXPECT_EQ(Changes, 0);
  Source->EndUpdate();
  EXPECT_EQ(View->SourceChanges, heard + 1);
  EXPECT_EQ(other->SourceChanges, otherHeard + 1);
  EXPECT_EQ(Changes, 1);
}

// The views drop a freed item from their containers and their selection at once: a paint
// inside the bracket draws the others only.
TEST_F(ItemLifetime, TheViewsLetGoOfAFreedItemAtOnce) {
  auto* day = New<TGVDayPlanner>(Form);
  day->SetDate(StartTime());
  auto* month = New<TGVMonthPlanner>(Form);
  month->SetDate(StartTime());
  auto* timeline = New<TGVTimelinePlanner>(Form);
  timeline->SetStartTime(At(8));
  auto* year = New<TGVYearPlanner>(Form);
  year->SetYear(2024);
  year->SetFilter(TGVFilter{flNormal, flAllDay, flPrivate});  // it shows all-day items only by default
  const std::vector<TGVBasePlanner*> views{day, month, timeline, year};
  std::vector<std::string> drawn;
  for (TGVBasePlanner* view : views) {
    view->SetBounds(0, 0, 1000, 1200);
    view->SetParent(Form);
    view->SetSource(Source);
    view->OnDrawItem = [&drawn](TObject*, TGVPlanItem* Item, TCanvas*, const TRect&, bool, bool, bool, bool,
                                const TRect&, bool&) { drawn.push_back(Item->Title()); };
  }
  TGVPlanItem* a = Add("A", 10);
  Add("B", 12);
  HeadlessHost()->ProcessMessages();
  for (TGVBasePlanner* view : views) {
    SCOPED_TRACE(view->ClassName());
    drawn.clear();
    view->Repaint();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "A"), drawn.end());
  }

  Source->BeginUpdate();
  a->Free();
  for (TGVBasePlanner* view : views) {
    SCOPED_TRACE(view->ClassName());
    drawn.clear();
    view->Repaint();
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "A"), drawn.end());
  }
  Source->EndUpdate();
}
