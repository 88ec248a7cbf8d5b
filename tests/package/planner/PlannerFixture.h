// Shared fixture of the base planner tests: a small view (one column per day, one row per
// hour) that logs what the base calls of it, shown on a form of a reset headless host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/TypInfo.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "GVPlanners.h"
#include "GVTestBase.h"

namespace gvtest {

using namespace vcl;

// Records which virtual hooks the base planner calls, in order, in Calls, and counts each
// notification in its own counter. Tests compare a counter before and after a step to see what
// that step triggered; nothing here ever resets a counter.
class TTestView : public TGVBasePlanner {
public:
  // The base's Create runs first, so hooks the base reaches during its own construction are logged
  // before "Create". Then the view gets a 160 by 120 size, 24 rows and 7 day columns.
  void Create(TComponent* AOwner) override {
    TGVBasePlanner::Create(AOwner);
    Calls.push_back("Create");
    SetBounds(0, 0, 160, 120);
    SetTabStop(true);
    SetRowCount(24);
    SetDays(7);
  }

  // Shows Days days from StartDate, one column each.
  void SetDays(int Value) {
    // Days must be stored before the loop, which reads it; a Value of 0 leaves no columns at all.
    Days = Value;
    // The columns are cleared and rebuilt between BeginUpdate and EndUpdate, so the whole rebuild
    // reaches the planner as one update rather than one per column.
    Columns()->BeginUpdate();
    Columns()->Clear();
    for (int i = 0; i < Days; ++i) Columns()->Add()->SetHeader(FormatDateTime("ddd", StartDate + i));
    Columns()->EndUpdate();
  }

  void ResourcesChange() override {
    Calls.push_back("ResourcesChange");
    TGVBasePlanner::ResourcesChange();
  }
  void CalcAreaSizes() override {
    Calls.push_back("CalcAreaSizes");
    TGVBasePlanner::CalcAreaSizes();
  }
  // The base runs before the count, and every change then asks the source for the items of the
  // shown days. With an OnRequestItems handler, that request is what brings in the second change
  // counted in RequestItemsIsOneChange.
  void SourceChanged() override {
    TGVBasePlanner::SourceChanged();
    ++SourceChanges;
    RequestItems(StartDate, StartDate + Days);
  }
  void AlternateCalendarChanged() override {
    ++CalendarChanges;
    TGVBasePlanner::AlternateCalendarChanged();
  }
  // The base is not called, so only the count changes.
  void ClockFormatChanged() override { ++ClockChanges; }
  void DoWeekStartChange() override {
    ++WeekStartChanges;
    TGVBasePlanner::DoWeekStartChange();
  }
  // Replaces the base's handling entirely and only counts; the area tests read the rectangles
  // directly.
  void DisplayRectsChanged() override { ++RectChanges; }
  void Invalidate() override {
    ++Invalidates;
    TGVBasePlanner::Invalidate();
  }

  // Test access to what hit testing and selection keep.
  void Select(TGVPlanItem* Item) { SelectedItemList()->Add(Item); }
  using TGVBasePlanner::SetHotItem;
  using TGVBasePlanner::SetPendingEditItem;
  using TGVBasePlanner::CreateParams;
  using TGVBasePlanner::DoDrawItem;
  // The code goes in the low word and the high word is 0, so a thumb code sent this way asks for
  // position 0.
  LRESULT VScroll(int Code) { return Perform(WM_VSCROLL, static_cast<WPARAM>(Code)); }

  std::vector<std::string> Calls;
  // The same date that the fixture's AddItem counts its Day offsets from, so day 0 falls in the
  // first column.
  TDateTime StartDate = EncodeDate(2024, 3, 4);
  int Days = 0;
  int SourceChanges = 0;
  int CalendarChanges = 0;
  int ClockChanges = 0;
  int WeekStartChanges = 0;
  int RectChanges = 0;
  int Invalidates = 0;
  // Counts CreateWnd calls, so setters that rebuild the window handle raise it by one each time.
  int Windows = 0;

protected:
  void CreateWnd() override {
    ++Windows;
    TGVBasePlanner::CreateWnd();
  }
};

// Publishes the test view the way a view does, once.
inline void DefineTestView() {
  // The static's initializer runs the registration once per process, although several tests call
  // this function.
  static const bool defined = [] {
    DefineClass<TTestView, TGVBasePlanner>()
        .Publish("Left")
        .Publish("Top")
        .Publish("Width")
        .Default(160)
        .Publish("Height")
        .Default(120)
        .Publish("Align")
        .Publish("AllowInplaceEdit")
        .Publish("BackgroundColor")
        .Publish("BorderStyle")
        .Publish("Color")
        .Publish("Ctl3D")
        .Default(true)
        .Publish("Font")
        .Publish("ParentFont")
        .Publish("Filter")
        .Publish("GroupBy")
        .Publish("ReadOnly")
        .Publish("Resources")
        .Publish("Source")
        .Publish("TabStop")
        .Default(true)
        .Publish("ThemeStyle")
        .Publish("WeekStart")
        .Publish("ClockFormat")
        .Publish("OnClick")
        .Publish("OnMouseEnter")
        .PublishedWhen(GV_HAS_MOUSE_EVENTS)
        .Publish("OnDrawItem");
    return true;
  }();
  (void)defined;
}

class PlannerTest : public gvtest::TGVTest {
protected:
  // The fixed text engine gives a text height of 13 and an average width of 6, the metrics the
  // size expectations depend on. Form owns the source and every view, so freeing Form in TearDown
  // frees them too.
  void SetUp() override {
    TGVTest::SetUp();
    UseFixedTextEngine();
    Host = HeadlessHost();
    Form = New<TForm>(nullptr);
    Form->SetBounds(0, 0, 600, 500);
    Source = New<TGVPlannerSource>(Form);
  }
  void TearDown() override {
    Form->Free();
    TGVTest::TearDown();
  }
  // A view on the shown form.
  TTestView* View(int W = 160, int H = 120) {
    // Showing the form and processing messages creates the window and delivers the first WM_SIZE,
    // which is what lays out the areas.
    auto* v = New<TTestView>(Form);
    v->SetBounds(0, 0, W, H);
    v->SetParent(Form);
    Form->Show();
    Host->ProcessMessages();
    return v;
  }
  TGVPlanItem* AddItem(const std::string& Title, int Day, double FromHour, double ToHour, bool AllDay = false,
                       bool Private = false, const std::string& Resource = "") {
    // Day counts whole days and the hours become fractions of a day through OneHour. For example,
    // Day 1 with 9 to 10.5 runs from 9:00 to 10:30 on the second shown day.
    TDateTime d = EncodeDate(2024, 3, 4) + Day;
    return Source->AddItem(Resource, Title, d + FromHour * OneHour, d + ToHour * OneHour, AllDay, Private, clNone,
                           bsBusy);
  }

  THeadlessHost* Host = nullptr;
  TForm* Form = nullptr;
  TGVPlannerSource* Source = nullptr;
};

}  // namespace gvtest
