// The day planner's view model: defaults, view modes, active rows, setter errors, the column
// layout, item reading with its failures, and the form file.
#include <functional>

#include "DayFixture.h"
#include "classes/Streaming.h"
#include "classes/TypInfo.h"

namespace gvtest {
namespace {

const char* const SActiveDay = "ActiveDayEnd cannot be smaller than ActiveDayStart";

// A view whose filter raises for one title, as a failing source or handler would.
class TRaisingDayView : public TDayView {
public:
  bool CanShowItem(TGVPlanItem* Item) override {
    if (Item->Title() == RaiseOn) throw Exception("filter failed");
    return TDayView::CanShowItem(Item);
  }
  std::string RaiseOn;
};

TEST_F(DayTest, DefaultsOfANewPlanner) {
  auto* v = Own(New<TGVDayPlanner>(nullptr));
  EXPECT_EQ(v->ViewMode(), vmOneDay);
  EXPECT_EQ(v->DayCount(), 1);
  EXPECT_EQ(v->TimeScale(), ts30Minutes);
  EXPECT_EQ(v->RowCount(), 48);
  EXPECT_EQ(v->FirstActiveRow(), 16);
  EXPECT_EQ(v->ActiveRowCount(), 18);
  EXPECT_DOUBLE_EQ(v->ActiveDayStart(), 8 * OneHour);
  EXPECT_DOUBLE_EQ(v->ActiveDayEnd(), 17 * OneHour);
  EXPECT_FALSE(v->ShowActiveTimeOnly());
  EXPECT_DOUBLE_EQ(v->Date(), Now());
  EXPECT_TRUE(v->WholeDayDrop());
  EXPECT_EQ(v->Width(), 160);
  EXPECT_EQ(v->Height(), 120);
  EXPECT_TRUE(v->TabStop());
  EXPECT_EQ(v->HeaderRows(), 1);
  EXPECT_EQ(v->SubHeaderRows(), 1);
  EXPECT_EQ(v->Columns()->Count(), 1);
  EXPECT_EQ(v->ItemListCount(), 1);
  EXPECT_EQ(v->DayItemListCount(), 1);
  EXPECT_FALSE(v->IsDayCountStored());
  // On a form the grid opens at the row of the working hours' start.
  EXPECT_EQ(View()->TopRow(), 16);
}

TEST_F(DayTest, ViewModesOverWeekStartAndWeekday) {
  struct Case {
    TGVDayViewMode Mode;
    TGVWeekStart Start;
    int Weekday;  // days after Monday 4 March 2024
    int Days;
    int FirstDay;  // days after Monday 4 March 2024
  } cases[] = {
      {vmOneDay, wsMonday, 6, 1, 6},       {vmWeek, wsMonday, 6, 7, 0},      {vmWeek, wsMonday, 0, 7, 0},
      {vmWeek, wsSunday, 6, 7, 6},         {vmWeek, wsSunday, 0, 7, -1},     {vmWorkWeek, wsMonday, 3, 5, 0},
      {vmWorkWeek, wsSunday, 5, 5, -1},    {vmLongWorkWeek, wsMonday, 2, 6, 0}, {vmLongWorkWeek, wsSunday, 6, 6, 6},
  };
  for (const Case& c : cases) {
    auto* v = Own(New<TGVDayPlanner>(nullptr));
    v->SetWeekStart(c.Start);
    v->SetDate(Monday + c.Weekday + 10 * OneHour);
    v->SetViewMode(c.Mode);
    EXPECT_EQ(v->DayCount(), c.Days) << c.Mode << " " << c.Start << " " << c.Weekday;
    EXPECT_DOUBLE_EQ(v->Date(), Monday + c.FirstDay + 10 * OneHour) << c.Mode << " " << c.Start << " " << c.Weekday;
    EXPECT_EQ(v->Columns()->Count(), c.Days);
  }
  // vmDays keeps the days until DayCount is set; DayCount switches any mode to vmDays.
  auto* v = Own(New<TGVDayPlanner>(nullptr));
  v->SetViewMode(vmWeek);
  v->SetViewMode(vmDays);
  EXPECT_EQ(v->DayCount(), 7);
  v->SetViewMode(vmWorkWeek);
  v->SetDayCount(3);
  EXPECT_EQ(v->ViewMode(), vmDays);
  EXPECT_EQ(v->Columns()->Count(), 3);
  EXPECT_TRUE(v->IsDayCountStored());
  // A week start change moves a week view to the new week start.
  v->SetViewMode(vmWeek);
  v->SetDate(Monday + 6);
  v->SetWeekStart(wsSunday);
  EXPECT_DOUBLE_EQ(v->Date(), Monday - 1);
}

TEST_F(DayTest, ActiveRowsOverScalesAndTimes) {
  struct Case {
    TGVTimeScale Scale;
    double Start, End;  // hours
    int First, Count;
  } cases[] = {
      {ts30Minutes, 8, 17, 16, 18},            // rows 16 to 33
      {ts30Minutes, 8, 17 + 10 / 60.0, 16, 19},  // 17:10 ends in row 34
      {ts30Minutes, 8, 8, 16, 1},
      {ts1Hour, 8.5, 17, 8, 9},
      {ts15Minutes, 0, 24 - 1 / 60.0, 0, 96},
      {ts5Minutes, 9, 9 + 7 / 60.0, 108, 2},
  };
  for (const Case& c : cases) {
    auto* v = Own(New<TGVDayPlanner>(nullptr));
    v->SetTimeScale(c.Scale);
    v->SetActiveDayStart(c.Start * OneHour);
    v->SetActiveDayEnd(c.End * OneHour);
    EXPECT_EQ(v->FirstActiveRow(), c.First) << c.Start << "-" << c.End;
    EXPECT_EQ(v->ActiveRowCount(), c.Count) << c.Start << "-" << c.End;
    v->SetShowActiveTimeOnly(true);
    EXPECT_EQ(v->RowCount(), c.Count);
    EXPECT_EQ(v->TopRow(), 0);
  }
}

TEST_F(DayTest, SetterErrorsChangeNothing) {
  auto* v = Own(New<TGVDayPlanner>(nullptr));
  EXPECT_EQ(Raised([&] { v->SetActiveDayEnd(7 * OneHour); }), SActiveDay);
  EXPECT_DOUBLE_EQ(v->ActiveDayEnd(), 17 * OneHour);
  EXPECT_EQ(v->ActiveRowCount(), 18);
  // Only the time of day counts: a later date at an earlier time is refused too.
  EXPECT_EQ(Raised([&] { v->SetActiveDayEnd(Monday + 7 * OneHour); }), SActiveDay);
  // A start past the end moves the end along.
  v->SetActiveDayStart(18 * OneHour);
  EXPECT_DOUBLE_EQ(v->ActiveDayEnd(), 18 * OneHour);
  EXPECT_EQ(v->ActiveRowCount(), 1);
  for (int bad : {0, -1, -2147483647 - 1}) {
    v->SetDayCount(4);
    EXPECT_EQ(Raised([&] { v->SetDayCount(bad); }), "DayCount must be 1 or larger") << bad;
    EXPECT_EQ(v->DayCount(), 4);
    EXPECT_EQ(v->Columns()->Count(), 4);
  }
}

TEST_F(DayTest, ColumnLayoutOverGroupingResourcesAndDays) {
  struct Case {
    TGVGroupBy Group;
    int Resources, Days;
    std::vector<std::string> Headers;  // per column
    int HeaderRows, Bands;
  } cases[] = {
      {grNone, 3, 2, {"", ""}, 1, 1},
      {grResource, 0, 2, {"", ""}, 1, 1},
      {grResource, 1, 2, {"", ""}, 2, 1},
      {grDate, 1, 2, {"R0", "R0"}, 2, 1},
      {grResource, 3, 2, {"", "", "", "", "", ""}, 2, 3},
      {grDate, 3, 2, {"R0", "R1", "R2", "R0", "R1", "R2"}, 2, 3},
      {grDate, 0, 3, {"", "", ""}, 1, 1},
  };
  for (const Case& c : cases) {
    TDayView* v = View();
    std::vector<std::string> names;
    for (int i = 0; i < c.Resources; ++i) names.push_back("R" + std::to_string(i));
    AddResources(v, names);
    for (int i = 0; i < c.Resources; ++i) v->Resources()->Items(i)->SetColor(0x100 * (i + 1));
    v->SetGroupBy(c.Group);
    v->SetDayCount(c.Days);
    const std::string what = std::to_string(c.Group) + "/" + std::to_string(c.Resources);
    ASSERT_EQ(v->Columns()->Count(), static_cast<int>(c.Headers.size())) << what;
    EXPECT_EQ(v->ItemListCount(), v->Columns()->Count());
    EXPECT_EQ(v->DayItemListCount(), c.Bands) << what;
    EXPECT_EQ(v->HeaderRows(), c.HeaderRows) << what;
    for (int col = 0; col < v->Columns()->Count(); ++col) {
      EXPECT_EQ(v->Columns()->Items(col)->Header(), c.Headers[col]) << what << " col " << col;
      // Each column's container covers its own day.
      TDateTime s = 0, e = 0;
      v->GetCellDates(col, 0, s, e);
      const int day = c.Group == grDate && c.Resources > 0 ? col / c.Resources
                      : c.Group == grResource && c.Resources > 0 ? col % c.Days
                                                               : col;
      EXPECT_DOUBLE_EQ(s, Monday + day) << what << " col " << col;
      EXPECT_NEAR(e - s, 30 * OneMinute, 1e-9);
      v->GetCellDates(col, -1, s, e);
      EXPECT_DOUBLE_EQ(e - s, 1.0);
      TGVPlannerResource* r = v->GetCellResource(col, 0);
      if (c.Group == grNone || c.Resources == 0) {
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(v->Columns()->Items(col)->BackColor(), clNone);
      } else {
        const int g = c.Group == grDate ? col % c.Resources : col / c.Days;
        EXPECT_EQ(r, v->Resources()->Items(g)) << what << " col " << col;
        EXPECT_EQ(v->Columns()->Items(col)->BackColor(), static_cast<TColor>(0x100 * (g + 1)));
      }
    }
    // A column past the last is no cell.
    const int past = v->Columns()->Count();
    EXPECT_EQ(v->GetCellResource(past, 0), nullptr);
    v->Free();
  }
}

TEST_F(DayTest, ItemsReadIntoTheirDaysAndBands) {
  TDayView* v = View();
  v->SetDayCount(2);
  AddH("before", -3, -1);          // ends before the range
  AddH("over midnight", 23, 25);   // both days
  AddH("ends on the start", -2, 0);
  AddH("long", -48, 2);            // starts long before, ends inside
  AddH("second day", 30, 31);
  AddH("after", 48, 49);           // starts on the range end
  Add("band 1", 0, 1, true);
  Add("band 2", 0, 2, true);
  Add("band 3", 1, 2, true);
  EXPECT_EQ(Titles(v->GetItemLists(0)), (std::vector<std::string>{"long", "over midnight"}));
  EXPECT_EQ(Titles(v->GetItemLists(1)), (std::vector<std::string>{"over midnight", "second day"}));
  EXPECT_EQ(v->GetDayItemLists(0)->Count(), 3);
  EXPECT_EQ(v->SubHeaderRows(), 2);
  Add("band 4", 0, 2, true);
  EXPECT_EQ(v->SubHeaderRows(), 3);
  // The over-midnight item runs from row 46 of day 0 into rows 0-1 of day 1.
  EXPECT_EQ(v->FindDisplayItem(Item("over midnight"), 0, 0)->StartCell(), 46);
  EXPECT_EQ(v->FindDisplayItem(Item("over midnight"), 1, 0)->EndCell(), 1);
  EXPECT_EQ(v->MaxItemStartRow(), 46);
  EXPECT_EQ(v->MinItemEndRow(), 1);
  // An item that grows into the range from long before shows once it has.
  TGVPlanItem* grows = AddH("grows", -200, -199);
  EXPECT_EQ(v->FindDisplayItem(grows, 0, 0), nullptr);
  grows->SetEndTime(Monday + 3 * OneHour);
  EXPECT_NE(v->FindDisplayItem(grows, 0, 0), nullptr);
  grows->Delete();

  // Working hours only: 16:00-16:30 shows, 18:00-19:00 does not.
  v->SetDayCount(1);
  v->SetShowActiveTimeOnly(true);
  Source->Clear();
  AddH("late afternoon", 16, 16.5);
  AddH("evening", 18, 19);
  AddH("early", 7, 9);
  EXPECT_EQ(Titles(v->GetItemLists(0)), (std::vector<std::string>{"early", "late afternoon"}));
  TRect r;
  bool before = false, after = false;
  v->GetDisplayItemRect(v->GetItemLists(0)->Items(0), 0, 0, r, before, after);
  EXPECT_EQ(v->GetItemLists(0)->Items(0)->StartCell(), -2);
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  EXPECT_EQ(v->SubHeaderRows(), 1);
}

// Items freed inside a source's bracket leave the band's rows and the rows the bar's arrows
// point to at once, laid out with the containers, before the bracket's change.
TEST_F(DayTest, FreedItemsLeaveTheRowsAtOnce) {
  TDayView* v = View();
  v->SetDayCount(2);
  TGVPlanItem* late = AddH("late", 40, 41);
  AddH("morning", 9, 10);
  TGVPlanItem* band = Add("band 1", 0, 1, true);
  Add("band 2", 0, 2, true);
  ASSERT_EQ(v->SubHeaderRows(), 2);
  ASSERT_EQ(v->MaxItemStartRow(), 2 * 16);
  const int bandHeight = v->SubHeaderRect().Height();
  Source->BeginUpdate();
  band->Free();
  late->Free();
  EXPECT_EQ(v->SubHeaderRows(), 1);
  EXPECT_LT(v->SubHeaderRect().Height(), bandHeight);
  EXPECT_EQ(v->MaxItemStartRow(), 2 * 9);
  EXPECT_EQ(v->MinItemEndRow(), 2 * 10 - 1);
  Source->EndUpdate();
  EXPECT_EQ(v->SubHeaderRows(), 1);
}

// A re-read inside the source's update bracket sees every change made in it: the walk that
// starts late in the list never skips an item that has come to reach the shown days.
TEST_F(DayTest, AReadInsideASourceBracketSeesItsChanges) {
  struct TCase {
    const char* Name;
    std::function<TGVPlanItem*(TGVPlanItem* Old)> Change;
  };
  const TCase cases[] = {
      {"lengthened into the days",
       [this](TGVPlanItem* Old) {
         Old->SetEndTime(Monday + 1.5);
         return Old;
       }},
      {"replaced by a longer one, the count kept",
       [this](TGVPlanItem* Old) {
         Old->Free();
         return AddH("long", -100, 36);
       }},
  };
  TDayView* v = View();
  v->SetViewMode(vmWeek);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Source->Clear();
    AddH("short", 9, 10);
    TGVPlanItem* old = AddH("long", -100, -99);
    EXPECT_EQ(v->FindDisplayItem(old, 0, 0), nullptr);
    Source->BeginUpdate();
    TGVPlanItem* now = c.Change(old);
    v->ReadItems();
    EXPECT_NE(v->FindDisplayItem(now, 0, 0), nullptr);
    EXPECT_NE(v->FindDisplayItem(now, 1, 0), nullptr);
    Source->EndUpdate();
  }
}

// While an item is dragged within its source, it shows at the drop place; grouped by resource
// and dropped onto another one, it keeps its own place too.
TEST_F(DayTest, DragPreviewShowsTheItemAtTheDropPlace) {
  for (bool grouped : {true, false}) {
    SCOPED_TRACE(grouped ? "onto another resource" : "without grouping, two hours later");
    TDayView* v = View(400, 600);
    AddResources(v, {"A", "B"});
    v->SetGroupBy(grouped ? grResource : grNone);
    TGVPlanItem* a = AddH("a", 10, 11, "A");
    TRect r;
    bool before = false, after = false;
    v->GetItemRect(a, 0, 0, r, before, after);
    const int x = (r.Left + r.Right) / 2, y = r.Top + 4;
    THeadlessHost* host = HeadlessHost();
    host->MouseDown(v, x, y, mbLeft, {});
    host->MouseMove(v, x, y + 3);
    host->MouseMove(v, x + 8, y + 8);
    const TGVPlannerColumn* target = v->Columns()->Items(grouped ? 1 : 0);
    const int tx = (target->Left() + target->Right()) / 2, ty = grouped ? y : y + 4 * v->RowHeights(0);
    host->MouseMove(v, tx, ty);
    ASSERT_EQ(v->DragPlanner(), v);
    if (grouped) {
      ASSERT_EQ(Titles(v->GetItemLists(0)), std::vector<std::string>{"a"});
      EXPECT_EQ(v->GetItemLists(0)->Items(0)->Offset(), 0);
      ASSERT_EQ(Titles(v->GetItemLists(1)), std::vector<std::string>{"a"});
      EXPECT_EQ(v->GetItemLists(1)->Items(0)->Offset(), 0);
    } else {
      ASSERT_EQ(Titles(v->GetItemLists(0)), std::vector<std::string>{"a"});
      EXPECT_NEAR(v->GetItemLists(0)->Items(0)->Offset(), 2 * OneHour, OneMinute);
    }
    host->KeyDown(VK_ESCAPE);
    host->MouseUp(v, tx, ty, mbLeft, {});
    host->ProcessMessages();
    v->Free();
    Source->Clear();
  }
}

TEST_F(DayTest, ResourcesAreMatchedExactly) {
  TDayView* v = View();
  AddResources(v, {"anna", "Anna", "Bob"});
  v->SetGroupBy(grResource);
  AddH("lower", 9, 10, "anna");
  AddH("upper", 9, 10, "Anna");
  AddH("nobody", 9, 10, "Carl");
  ASSERT_EQ(v->ItemListCount(), 3);
  EXPECT_EQ(Titles(v->GetItemLists(0)), std::vector<std::string>{"lower"});
  EXPECT_EQ(Titles(v->GetItemLists(1)), std::vector<std::string>{"upper"});
  EXPECT_TRUE(Titles(v->GetItemLists(2)).empty());
  // Without resources every item shows in the one group.
  v->Resources()->Clear();
  EXPECT_EQ(v->GetItemLists(0)->Count(), 3);
}

TEST_F(DayTest, AFailedReadLeavesEveryContainerLaidOut) {
  auto* v = New<TRaisingDayView>(Form);
  v->SetParent(Form);
  v->SetSource(Source);
  v->SetDate(Monday);
  v->SetDayCount(2);
  AddH("a", 9, 10);
  v->RaiseOn = "boom";
  EXPECT_EQ(Raised([&] { AddH("boom", 10, 11); }), "filter failed");
  // The brackets were closed: an item added now is laid out at once.
  TGVDisplayItem* di = v->GetItemLists(1)->Add(Source->Items(0), 1.0);
  EXPECT_EQ(di->StartCell(), 18);
  EXPECT_EQ(v->GetDayItemLists(0)->Add(Source->Items(0), 0)->StartCell(), 0);
  v->RaiseOn = "";
  v->ReadItems();
  EXPECT_EQ(Titles(v->GetItemLists(0)), (std::vector<std::string>{"a", "boom"}));
  EXPECT_EQ(v->GetItemLists(0)->Count(), 2);
  EXPECT_EQ(v->GetItemLists(0)->Items(0)->StartCell(), 18);
}

TEST_F(DayTest, InsertedItemsTakeTheSelectedColumnsResource) {
  TDayView* v = View();
  AddResources(v, {"A", "B", "C"});
  v->SetDayCount(2);
  for (auto [group, col, name] : {std::tuple{grResource, 3, "B"}, std::tuple{grDate, 4, "B"},
                                  std::tuple{grDate, 2, "C"}, std::tuple{grNone, 1, ""}}) {
    v->SetGroupBy(group);
    v->SetSelection(TRect{col, 2, col, 3});
    TOwned<TGVPlanItem> item(New<TGVPlanItem>());
    v->DoInsertItem(item.Get());
    EXPECT_EQ(item->Resource(), name) << group << " " << col;
  }
}

class TDayRoot : public TComponent {};

TEST_F(DayTest, FormFileKeepsMidnightWorkingHours) {
  DefineClass<TDayRoot, TComponent>();
  auto* root = New<TDayRoot>(nullptr);
  root->SetName("Form1");
  auto* v = New<TGVDayPlanner>(root);
  v->SetName("Day1");
  v->SetDate(EncodeDate(2024, 3, 7));
  v->SetActiveDayStart(0);
  v->SetActiveDayEnd(0);
  v->SetTimeScale(ts15Minutes);
  v->SetDayCount(3);
  v->SetShowActiveTimeOnly(true);
  const std::string text = WriteComponentText(root);
  root->Free();
  for (const char* line : {"    ViewMode = vmDays\n", "    DayCount = 3\n", "    ActiveDayStart = 0.0\n",
                           "    ActiveDayEnd = 0.0\n", "    TimeScale = ts15Minutes\n", "    ShowActiveTimeOnly = True\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  // The own properties follow the base ones in their declared order.
  EXPECT_LT(text.find("ViewMode"), text.find("DayCount"));
  EXPECT_LT(text.find("DayCount"), text.find("Date ="));
  EXPECT_LT(text.find("ActiveDayStart"), text.find("ActiveDayEnd"));

  TComponent* read = ReadComponentText(text);
  ASSERT_NE(read, nullptr);
  auto* back = dynamic_cast<TGVDayPlanner*>(read->FindComponent("Day1"));
  ASSERT_NE(back, nullptr);
  EXPECT_DOUBLE_EQ(back->ActiveDayStart(), 0);
  EXPECT_DOUBLE_EQ(back->ActiveDayEnd(), 0);
  EXPECT_DOUBLE_EQ(back->Date(), EncodeDate(2024, 3, 7));
  EXPECT_EQ(back->DayCount(), 3);
  EXPECT_EQ(back->ViewMode(), vmDays);
  EXPECT_EQ(back->TimeScale(), ts15Minutes);
  EXPECT_TRUE(back->ShowActiveTimeOnly());
  EXPECT_EQ(back->RowCount(), 1);
  EXPECT_EQ(WriteComponentText(read), text);
  read->Free();

  // A week view does not store its day count.
  auto* week = Own(New<TGVDayPlanner>(nullptr));
  week->SetViewMode(vmWeek);
  EXPECT_EQ(WriteComponentText(week).find("DayCount"), std::string::npos);
}

}  // namespace
}  // namespace gvtest
