// The month grid, reading items into week containers, grouping, requests and hit testing.
#include "DisplayItemLanes.h"
#include "MonthFixture.h"

namespace gvtest {
namespace {

TEST_F(MonthTest, GridOfFebruaryAndAugustUnderBothWeekStarts) {
  struct Case {
    int Month;
    TGVWeekStart Start;
    int FirstMonth, FirstDay, Offset, Days;
    TDateTime LastCell;
  };
  // 1 February 2021 is a Monday, 1 August 2021 a Sunday.
  const Case cases[] = {
      {2, wsMonday, 2, 1, 0, 28, D(3, 14)},
      {2, wsSunday, 1, 31, 1, 28, D(3, 13)},
      {8, wsMonday, 7, 26, 6, 31, D(9, 5)},
      {8, wsSunday, 8, 1, 0, 31, D(9, 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "month " << c.Month << " start " << c.Start);
    TMonthView* v = View(2021, c.Month, c.Start);
    EXPECT_EQ(v->FirstVisibleDate(), D(c.FirstMonth, c.FirstDay));
    EXPECT_EQ(v->FirstVisibleDay(), c.FirstDay);
    EXPECT_EQ(v->MonthOffset(), c.Offset);
    EXPECT_EQ(v->DaysInMonth(), c.Days);
    EXPECT_EQ(v->RangeEnd(), D(c.Month, 1) + 42);
    EXPECT_EQ(v->RowCount(), 6);
    EXPECT_EQ(v->Columns()->Count(), 7);
    ASSERT_EQ(v->ItemListCount(), 6);
    EXPECT_EQ(v->GetItemLists(3)->CellStart(), v->FirstVisibleDate() + 21);
    TDateTime s = 0, e = 0;
    v->GetCellDates(6, 5, s, e);
    EXPECT_EQ(s, c.LastCell);
    EXPECT_EQ(e, c.LastCell + 1);
    v->GetCellDates(7, 0, s, e);
    EXPECT_EQ(s, -1.0);
    EXPECT_EQ(v->Month(), c.Month);
    EXPECT_EQ(v->Year(), 2021);
    v->Free();
  }
}

TEST_F(MonthTest, DateChangesRequestTheNewRangeOnly) {
  TMonthView* v = View(2021, 8, wsMonday);
  v->SetDate(D(8, 20));
  EXPECT_TRUE(Requests.empty());
  v->SetMonth(2);
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].first, D(2, 1));
  EXPECT_EQ(Requests[0].second, D(2, 1) + 42);
  Requests.clear();
  EXPECT_THROW(v->SetMonth(13), EConvertError);
  EXPECT_THROW(v->SetMonth(0), EConvertError);
  EXPECT_THROW(v->SetMonth(65538), EConvertError);  // not taken as February
  EXPECT_THROW(v->SetYear(-1), EConvertError);
  EXPECT_EQ(v->Month(), 2);
  EXPECT_TRUE(Requests.empty());
  // A new week start shows another day: the source is asked for what it lacks.
  v->SetWeekStart(wsSunday);
  EXPECT_EQ(v->FirstVisibleDate(), D(1, 31));
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].first, D(1, 31));
  EXPECT_EQ(Requests[0].second, D(2, 1));
}

TEST_F(MonthTest, OneDisplayItemPerWeekWithExtensionFlags) {
  TMonthView* v = View(2021, 8, wsMonday);  // rows start 26 Jul, 2, 9, 16, 23, 30 Aug
  TGVPlanItem* across = Add("across", D(8, 6), D(8, 11), true);   // Fri 6 to Tue 10
  TGVPlanItem* within = Add("within", D(8, 3, 9), D(8, 5, 10));    // Tue to Thu
  TGVPlanItem* before = Add("before", D(7, 20), D(7, 26));         // ends at the first cell
  TGVPlanItem* weekEnd = Add("weekEnd", D(8, 13), D(8, 16), true); // Fri to Sun
  Add("after", D(8, 1) + 42, D(8, 1) + 43);                        // starts at the range end
  EXPECT_EQ(CountIn(v, 1, across), 1);
  EXPECT_EQ(CountIn(v, 2, across), 1);
  EXPECT_EQ(CountIn(v, 0, across) + CountIn(v, 3, across), 0);
  EXPECT_EQ(CountIn(v, 1, within), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(CountIn(v, i, before), 0);
  int total = 0;
  for (int i = 0; i < 6; ++i) total += v->GetItemLists(i)->Count();
  EXPECT_EQ(total, 4);

  TRect r;
  bool eb = false, ea = false;
  v->GetItemRect(across, 0, 1, r, eb, ea);
  EXPECT_FALSE(eb);
  EXPECT_TRUE(ea);
  EXPECT_EQ(r.Left, v->Columns()->Items(4)->Left() + 3);
  EXPECT_EQ(r.Right, v->Columns()->Items(6)->Right() - 1);
  v->GetItemRect(across, 0, 2, r, eb, ea);
  EXPECT_TRUE(eb);
  EXPECT_FALSE(ea);
  EXPECT_EQ(r.Left, v->Columns()->Items(0)->Left());
  EXPECT_EQ(r.Right, v->Columns()->Items(1)->Right() - 1 - 3);
  EXPECT_EQ(r.Top, v->ContentRect().Top + v->RowTops(2) + v->CharHeight());
  // Ending on the week's last day keeps the end inset.
  v->GetItemRect(weekEnd, 0, 2, r, eb, ea);
  EXPECT_FALSE(ea);
  EXPECT_EQ(r.Right, v->Columns()->Items(6)->Right() - 4);
}

TEST_F(MonthTest, GroupingByResourceAndByDate) {
  TMonthView* v = View(2021, 8, wsMonday);
  for (const char* n : {"A", "B", "C"}) v->Resources()->Add()->SetName(n);
  EXPECT_EQ(v->RowCount(), 6);
  EXPECT_EQ(v->Columns()->Count(), 21);
  EXPECT_EQ(v->ItemListCount(), 18);
  EXPECT_EQ(v->HeaderRows(), 2);
  EXPECT_EQ(v->BarCols(), 0);
  EXPECT_EQ(v->GetCellResource(15, 0), v->Resources()->Items(2));
  TDateTime s = 0, e = 0;
  v->GetCellDates(15, 1, s, e);
  EXPECT_EQ(s, D(8, 3));

  // Resources are matched by their exact name.
  TGVPlanItem* b = Add("b", D(8, 4), D(8, 4, 1), false, "B");
  TGVPlanItem* lower = Add("lower", D(8, 4), D(8, 4, 1), false, "b");
  EXPECT_EQ(CountIn(v, 6 + 1, b), 1);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(CountIn(v, i, lower), 0);
  EXPECT_NE(v->FindDisplayItem(b, 8, 1), nullptr);
  EXPECT_EQ(v->FindDisplayItem(b, 1, 1), nullptr);

  // Typing into column 15 makes an item of the third resource, all-day under the filter.
  v->SetFocus();
  v->SetSelection(TRect{15, 2, 15, 2});
  Host->Type("x");
  ASSERT_TRUE(v->EditingNewItem());
  TGVPlanItem* typed = v->EditedItem();
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->Resource(), "C");
  EXPECT_TRUE(typed->AllDayEvent());
  v->CancelEdit();

  v->SetFilter({flNormal});
  auto* item = Own(New<TGVPlanItem>());
  v->SetSelection(TRect{3, 1, 3, 1});
  v->DoInsertItem(item);
  EXPECT_EQ(item->Resource(), "A");
  EXPECT_FALSE(item->AllDayEvent());

  v->SetGroupBy(grDate);
  v->Resources()->Delete(2);
  EXPECT_EQ(v->RowCount(), 12);
  EXPECT_EQ(v->Columns()->Count(), 7);
  EXPECT_EQ(v->BarCols(), 3);
  EXPECT_EQ(v->HeaderRows(), 1);
  EXPECT_EQ(v->ItemListCount(), 12);
  EXPECT_EQ(v->GetCellResource(0, 7), v->Resources()->Items(1));
  v->SetSelection(TRect{2, 7, 2, 7});
  v->DoInsertItem(item);
  EXPECT_EQ(item->Resource(), "B");
}

// A timed item that shares no day with the all-day items of its week keeps a lane of its own
// and is painted; the all-day items count only their own lanes.
TEST_F(MonthTest, AnItemAloneOnItsDayIsAloneInItsWeek) {
  TMonthView* v = View(2021, 8, wsMonday);  // row 1 starts Monday 2 August
  TGVPlanItem* monday = Add("monday", D(8, 2, 10), D(8, 2, 11));
  TGVPlanItem* thursday[] = {Add("c", D(8, 5), D(8, 6), true), Add("b", D(8, 5), D(8, 6), true),
                             Add("a", D(8, 5), D(8, 6), true)};
  ExpectAloneBesideThreeLanes(v, monday, 0, thursday, 3, 1);
  TRecordingCanvas* rec = Recorder();
  v->Onto(rec);
  v->PaintContent(v->ContentRect());
  EXPECT_EQ(Lines(rec, "monday").size(), 1u);
}

// A failing read still closes every container's update bracket.
TEST_F(MonthTest, ReadFailureClosesTheBrackets) {
  TMonthView* v = View(2021, 8, wsMonday);
  Add("fine", D(8, 3), D(8, 4), true);
  Add("bad", D(8, 5), D(8, 6), true);
  v->FailOn = "bad";
  EXPECT_THROW(v->ReadItems(), Exception);
  v->FailOn.clear();
  auto* probe = Own(New<TGVPlanItem>());
  probe->SetStartTime(D(8, 4));
  probe->SetEndTime(D(8, 5));
  TGVDisplayItems* week = v->GetItemLists(1);
  TGVDisplayItem* d = week->Add(probe, 0);  // laid out at once: no bracket is open
  EXPECT_EQ(d->StartCell(), 2);
  week->Remove(d);
}

TEST_F(MonthTest, HitTestingFollowsWhatThePaintingShows) {
  TMonthView* v = View(2021, 8, wsMonday);
  const int ch = v->CharHeight();
  SetRowHeightTo(v, ch + (ch + 4) + ch + 2);  // lane 1 ends exactly at the row's bottom
  // Equal extents: the titles in descending order take lanes 0 and 1.
  TGVPlanItem* lane0 = Add("b", D(8, 3), D(8, 5), true);
  TGVPlanItem* lane1 = Add("a", D(8, 3), D(8, 5), true);
  TRect r0, r1;
  bool eb = false, ea = false;
  v->GetItemRect(lane0, 0, 1, r0, eb, ea);
  v->GetItemRect(lane1, 0, 1, r1, eb, ea);
  ASSERT_LT(r0.Top, r1.Top);
  EXPECT_EQ(r1.Bottom, v->ContentRect().Top + v->RowTops(1) + v->RowHeights(1));
  const TPoint c1{(r1.Left + r1.Right) / 2, (r1.Top + r1.Bottom) / 2};
  EXPECT_EQ(v->ItemHitTest(lane1, c1), ihNone);
  EXPECT_EQ(v->ItemHitTest(lane1, TPoint{r1.Left + 1, c1.Y}), ihNone);
  EXPECT_EQ(v->FindItemAtPos(c1.X, c1.Y), lane1);  // the position test does not check the fit

  const int y0 = (r0.Top + r0.Bottom) / 2;
  EXPECT_EQ(v->ItemHitTest(lane0, TPoint{r0.Left + 1, y0}), ihLeft);
  EXPECT_EQ(v->ItemHitTest(lane0, TPoint{r0.Right - 1, y0}), ihRight);
  EXPECT_EQ(v->ItemHitTest(lane0, TPoint{(r0.Left + r0.Right) / 2, y0}), ihContent);

  // A single-day timed item: its time strip selects, the rest is content.
  TGVPlanItem* timed = Add("timed", D(8, 10, 9), D(8, 10, 10));
  TRect t;
  v->GetItemRect(timed, 1, 2, t, eb, ea);
  ASSERT_GT(t.Width(), 9 * v->CharWidth());
  const int yt = (t.Top + t.Bottom) / 2;
  EXPECT_EQ(v->ItemHitTest(timed, TPoint{t.Left + 2, yt}), ihSelect);
  EXPECT_EQ(v->ItemHitTest(timed, TPoint{t.Left + 6 * v->CharWidth() + 1, yt}), ihContent);
  const TRect edit = v->GetItemEditRect(timed, 1, 2);
  EXPECT_EQ(edit.Left, t.Left + 1 + 6 * v->CharWidth());
}

// Right to left the columns run leftwards: bars keep their insets at the mirrored ends and
// the time strip of a timed bar is at its right.
TEST_F(MonthTest, RightToLeftBarsAndHitParts) {
  SetSysLocaleMiddleEast(true);
  TMonthView* v = View(2021, 8, wsMonday);
  v->SetBiDiMode(bdRightToLeft);
  ASSERT_TRUE(v->UseRightToLeftAlignment());
  TGVPlanItem* across = Add("across", D(8, 6), D(8, 11), true);  // Fri 6 to Tue 10
  TGVPlanItem* timed = Add("timed", D(8, 10, 9), D(8, 10, 10));
  TRect r;
  bool eb = false, ea = false;
  v->GetItemRect(across, 0, 1, r, eb, ea);
  EXPECT_TRUE(ea);
  EXPECT_EQ(r.Right, v->Columns()->Items(4)->Right() - 3);
  EXPECT_EQ(r.Left, v->Columns()->Items(6)->Left() + 1);
  const int y = (r.Top + r.Bottom) / 2;
  EXPECT_EQ(v->ItemHitTest(across, TPoint{r.Right - 1, y}), ihRight);  // its start, not continued
  EXPECT_EQ(v->ItemHitTest(across, TPoint{r.Left + 1, y}), ihContent);  // continues into the next week
  v->GetItemRect(timed, 1, 2, r, eb, ea);
  const int yt = (r.Top + r.Bottom) / 2;
  EXPECT_EQ(v->ItemHitTest(timed, TPoint{r.Right - 2, yt}), ihSelect);
  EXPECT_EQ(v->ItemHitTest(timed, TPoint{r.Left + 2, yt}), ihContent);
  v->Free();
  SetSysLocaleMiddleEast(false);
}

class TMonthTestForm : public TComponent {};

TEST_F(MonthTest, FormFileRoundTrip) {
  DefineClass<TMonthTestForm, TComponent>();
  auto* root = New<TMonthTestForm>(nullptr);
  root->SetName("Form1");
  auto* v = New<TGVMonthPlanner>(root);
  v->SetName("Month1");
  v->SetDate(EncodeDate(2019, 11, 5));
  v->SetGroupBy(grDate);
  v->SetWeekStart(wsSunday);
  v->Resources()->Add()->SetName("Anna");
  const std::string text = WriteComponentText(root);
  root->Free();
  EXPECT_NE(text.find("Month = 11\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Year = 2019\n"), std::string::npos) << text;
  EXPECT_LT(text.find("Month = 11"), text.find("Year = 2019"));
  EXPECT_EQ(text.find("Width ="), std::string::npos) << text;
  for (const char* absent : {"ClockFormat", "\n    Color =", "TabStop", "Ctl3D", "\n    Height ="})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;

  TComponent* read = Own(ReadComponentText(text));
  auto* back = dynamic_cast<TGVMonthPlanner*>(read->FindComponent("Month1"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Month(), 11);
  EXPECT_EQ(back->Year(), 2019);
  EXPECT_EQ(back->GroupBy(), grDate);
  EXPECT_EQ(back->WeekStart(), wsSunday);
  EXPECT_EQ(back->RowCount(), 6);
  EXPECT_EQ(back->BarCols(), 3);
  EXPECT_EQ(back->FirstVisibleDate(), EncodeDate(2019, 10, 27));
}

TEST_F(MonthTest, PublishedInOrder) {
  const TClassInfo* info = ClassInfo<TGVMonthPlanner>();
  std::vector<std::string> names;
  for (const TPropInfo* p : info->Properties()) names.push_back(p->Name);
  auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  const char* order[] = {"Align", "AllowInplaceEdit", "PrintFont", "ThemeStyle", "Month", "Year", "OnClick",
                         "OnExit", "WeekStart", "Source", "GroupBy", "Filter", "OnDrawItem", "OnItemHint"};
  for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i];
  for (const char* absent : {"ClockFormat", "AutoSizeRows", "RowHeight"})
    EXPECT_EQ(at(absent), static_cast<long>(names.size())) << absent;
}

}  // namespace
}  // namespace gvtest
