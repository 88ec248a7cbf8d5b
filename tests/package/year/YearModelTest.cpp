// The year planner's month model, limits, reading of items, cells, geometry and hit testing.
#include "DisplayItemLanes.h"
#include "YearFixture.h"

namespace gvtest {

TEST_F(YearTest, ConstructionDefaults) {
  TTestYear* v = View();
  EXPECT_EQ(v->Year(), 2024);  // the clock's year
  EXPECT_EQ(v->FirstMonth(), 1);
  EXPECT_EQ(v->RowCount(), 12);
  EXPECT_EQ(v->Columns()->Count(), 37);
  EXPECT_EQ(v->Filter(), (TGVFilter{flAllDay, flPrivate}));
  EXPECT_EQ(v->GroupBy(), grNone);
  EXPECT_TRUE(v->DoubleBuffered());
  EXPECT_TRUE(v->AutoSizeRows());
  EXPECT_EQ(v->SelectionFlow(), sfHorizontal);
  // The focus is on 1 January 2024, a Monday: column 0 under the Monday week start.
  EXPECT_EQ(v->Selection(), (TRect{0, 0, 0, 0}));
}

// Month lengths and first columns, by week start; leap years count in the row's own year.
TEST_F(YearTest, MonthLengthsAndFirstColumns) {
  struct {
    int Year, FirstMonth;
    TGVWeekStart Start;
    int Row, Length, FirstCol;
  } cases[] = {
      {2024, 1, wsMonday, 0, 31, 0},   // Monday 1 January 2024
      {2024, 1, wsSunday, 0, 31, 1},
      {2024, 1, wsMonday, 8, 30, 6},   // Sunday 1 September: the last weekday
      {2024, 1, wsSunday, 8, 30, 0},
      {2024, 1, wsMonday, 1, 29, 3},   // February 2024
      {2023, 3, wsMonday, 11, 29, 3},  // row 11 is February 2024
      {2022, 3, wsMonday, 11, 28, 2},  // February 2023
      {2024, 7, wsMonday, 6, 31, 2},   // January 2025, a Wednesday
  };
  TTestYear* v = View();
  for (const auto& k : cases) {
    v->SetWeekStart(k.Start);
    v->SetYear(k.Year);
    v->SetFirstMonth(k.FirstMonth);
    EXPECT_EQ(v->MonthLengths(k.Row), k.Length) << k.Year << "/" << k.FirstMonth << " row " << k.Row;
    EXPECT_EQ(v->FirstColumns(k.Row), k.FirstCol) << k.Year << "/" << k.FirstMonth << " row " << k.Row;
    EXPECT_EQ(v->MonthItems(k.Row)->CellStart(),
              EncodeDate(k.Year + (k.FirstMonth - 1 + k.Row) / 12, (k.FirstMonth - 1 + k.Row) % 12 + 1, 1));
  }
  EXPECT_THROW(v->MonthLengths(12), EListError);
}

TEST_F(YearTest, HeaderLettersShadingAndBarCols) {
  TTestYear* v = View();
  auto headers = [v] {
    std::string s;
    for (int j = 0; j < 8; ++j) s += v->Columns()->Items(j)->Header();
    return s;
  };
  auto shaded = [v] {
    std::vector<int> out;
    for (int j = 0; j < 37; ++j)
      if (v->Columns()->Items(j)->BackColor() != clNone) out.push_back(j);
    return out;
  };
  const std::vector<int> weekends{5, 6, 12, 13, 19, 20, 26, 27, 33, 34};
  EXPECT_EQ(headers(), "MTWTFSSM");
  EXPECT_EQ(shaded(), weekends);
  EXPECT_EQ(v->BarCols(), 9 + 4);  // "September"
  v->SetWeekStart(wsSunday);
  EXPECT_EQ(headers(), "SMTWTFSS");
  EXPECT_EQ(shaded(), weekends);  // the shading stays on its columns
  v->SetFirstMonth(7);
  EXPECT_EQ(v->BarCols(), 7 + 7 + 4);  // "January" with a year
  // The locale's names, first letter as a whole character.
  TFormatSettings fs = FormatSettings();
  fs.ShortDayNames[0] = "\xC3\x9Cn";  // "Ün" for Sunday
  SetFormatSettings(fs);
  v->SetYear(2025);
  EXPECT_EQ(v->Columns()->Items(0)->Header(), "\xC3\x9C");
}

TEST_F(YearTest, YearAndMonthLimits) {
  TTestYear* v = View();
  for (int bad : {1899, 2101}) {
    try {
      v->SetYear(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Invalid year value");
    }
    EXPECT_EQ(v->Year(), 2024);
  }
  for (int bad : {0, 13}) {
    try {
      v->SetFirstMonth(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Invalid month value");
    }
    EXPECT_EQ(v->FirstMonth(), 1);
  }
  v->SetYear(1900);
  v->SetYear(2100);
  v->SetFirstMonth(12);
  EXPECT_EQ(v->MonthItems(1)->CellStart(), EncodeDate(2101, 1, 1));
  Requests.clear();
  v->SetYear(2100);
  v->SetFirstMonth(12);
  EXPECT_TRUE(Requests.empty());
  // Twelve months from the first month (a range not asked for before).
  v->SetFirstMonth(7);
  Requests.clear();
  v->SetYear(2050);
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].Start, EncodeDate(2050, 7, 1));
  EXPECT_EQ(Requests[0].End, EncodeDate(2051, 7, 1));
}

TEST_F(YearTest, ReadsItemsOverTheRangeAndAcrossMonths) {
  TTestYear* v = View();
  TGVPlanItem* across = AllDay("across", EncodeDate(2024, 1, 30), EncodeDate(2024, 2, 3));
  AllDay("before", EncodeDate(2023, 12, 30), EncodeDate(2024, 1, 1));  // ends at the range start
  AllDay("after", EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 2));     // starts at the range end
  TGVPlanItem* timed = Source->AddItem("", "timed", EncodeDate(2024, 3, 5) + 0.4, EncodeDate(2024, 3, 5) + 0.5,
                                       false, false, clNone, bsBusy);
  int total = 0;
  for (int r = 0; r < 12; ++r) total += v->MonthItems(r)->Count();
  EXPECT_EQ(total, 2);
  TGVDisplayItem* jan = v->FindDisplayItem(across, 0, 0);
  TGVDisplayItem* feb = v->FindDisplayItem(across, 0, 1);
  ASSERT_TRUE(jan && feb);
  EXPECT_EQ(jan->StartCell(), 29);
  EXPECT_EQ(feb->EndCell(), 1);  // ends at midnight: 2 February is its last day
  TRect r;
  bool before = false, after = false;
  v->GetDisplayItemRect(jan, 0, 0, r, before, after);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  EXPECT_EQ(r.Left, v->Columns()->Items(0 + 29)->Left());
  EXPECT_EQ(r.Right, v->Columns()->Items(0 + 30)->Right() - 1);
  v->GetDisplayItemRect(feb, 0, 1, r, before, after);
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  EXPECT_EQ(r.Left, v->Columns()->Items(3)->Left());  // 1 February 2024 is a Thursday
  EXPECT_EQ(r.Right, v->Columns()->Items(4)->Right() - 1);
  EXPECT_EQ(v->FindDisplayItem(timed, 0, 2), nullptr);
  v->SetFilter({flNormal, flAllDay, flPrivate});
  EXPECT_NE(v->FindDisplayItem(timed, 0, 2), nullptr);
  EXPECT_EQ(v->FindDisplayItem(across, 0, 12), nullptr);
  v->GetDisplayItemRect(jan, 0, 12, r, before, after);
  EXPECT_EQ(r, (TRect{-1, -1, -1, -1}));
}

// Showing timed items too: one that shares no day with the all-day items of its month keeps a
// lane of its own, and the all-day items count only their own lanes.
TEST_F(YearTest, AnItemAloneOnItsDayIsAloneInItsMonth) {
  TTestYear* v = View();
  v->SetFilter({flNormal, flAllDay, flPrivate});
  TGVPlanItem* timed = Source->AddItem("", "timed", EncodeDate(2024, 1, 1) + 10 * OneHour,
                                       EncodeDate(2024, 1, 1) + 11 * OneHour, false, false, clNone, bsBusy);
  TGVPlanItem* allDay[] = {AllDay("c", EncodeDate(2024, 1, 4), EncodeDate(2024, 1, 5)),
                           AllDay("b", EncodeDate(2024, 1, 4), EncodeDate(2024, 1, 5)),
                           AllDay("a", EncodeDate(2024, 1, 4), EncodeDate(2024, 1, 5))};
  ExpectAloneBesideThreeLanes(v, timed, 0, allDay, 0, 0);
}

// A failure while reading leaves every container's bracket closed: the next read lays out.
TEST_F(YearTest, ReadItemsClosesItsBracketsOnFailure) {
  TTestYear* v = View();
  AllDay("a", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 8));
  v->FailReads = 1;
  EXPECT_THROW(v->ReadItems(), Exception);
  v->ReadItems();
  ASSERT_EQ(v->MonthItems(2)->Count(), 1);
  EXPECT_EQ(v->MonthItems(2)->Items(0)->StartCell(), 4);
  EXPECT_EQ(v->MonthItems(2)->Items(0)->EndCell(), 6);
}

TEST_F(YearTest, CellDatesAndValidity) {
  TTestYear* v = View();
  TDateTime s = 0, e = 0;
  v->GetCellDates(3, 1, s, e);  // 1 February 2024
  EXPECT_EQ(s, EncodeDate(2024, 2, 1));
  EXPECT_EQ(e, EncodeDate(2024, 2, 2));
  for (auto [c, r] : {std::pair{2, 1}, {32, 1}, {36, 0}, {0, -1}, {37, 0}}) {
    v->GetCellDates(c, r, s, e);
    EXPECT_EQ(s, -1) << c << "," << r;
    EXPECT_EQ(e, -1);
    EXPECT_FALSE(v->IsCellValid(c, r));
  }
  EXPECT_TRUE(v->IsCellValid(31, 1));  // 29 February
  // A focus that a new year leaves outside its month goes to the first day cell.
  EXPECT_EQ(v->Selection(), (TRect{0, 0, 0, 0}));
  v->SetYear(2025);  // January 2025 starts on column 2
  EXPECT_EQ(v->Selection(), (TRect{2, 0, 2, 0}));
}

TEST_F(YearTest, BarGeometryWithAndWithoutAlternateCalendar) {
  TTestYear* v = View();
  TGVPlanItem* a = AllDay("a", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 6));
  TGVPlanItem* b = AllDay("b", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 6));
  TRect ra, rb;
  bool x = false, y = false;
  v->GetItemRect(a, 0, 2, ra, x, y);
  v->GetItemRect(b, 0, 2, rb, x, y);
  const int top = v->ContentRect().Top + v->RowTops(2) + v->DayNumberHeight();
  EXPECT_EQ(std::min(ra.Top, rb.Top), top);
  EXPECT_EQ(std::abs(ra.Top - rb.Top), v->CharHeight() + 5);
  EXPECT_EQ(ra.Height(), v->CharHeight() + 4);
  auto* cal = New<TArithCalendar>(Form);
  v->SetAlternateCalendar(cal);
  TRect rc;
  v->GetItemRect(a, 0, 2, rc, x, y);
  EXPECT_EQ(rc.Top, ra.Top + v->DayNumberHeight());
  // The edit rectangle is the bar shrunk by 2.
  EXPECT_EQ(v->GetItemEditRect(a, 0, 2), (TRect{rc.Left + 2, rc.Top + 2, rc.Right - 2, rc.Bottom - 2}));
  EXPECT_EQ(v->GetItemEditRect(a, 0, 5), (TRect{-1, -1, -1, -1}));
}

TEST_F(YearTest, HitZones) {
  TTestYear* v = View();
  TGVPlanItem* item = AllDay("across", EncodeDate(2024, 1, 30), EncodeDate(2024, 2, 3));
  TRect jan, feb;
  bool x = false, y = false;
  v->GetItemRect(item, 0, 0, jan, x, y);
  v->GetItemRect(item, 0, 1, feb, x, y);
  const int jy = (jan.Top + jan.Bottom) / 2, fy = (feb.Top + feb.Bottom) / 2;
  EXPECT_EQ(v->ItemHitTest(item, TPoint{jan.Left + 1, jy}), ihLeft);
  EXPECT_EQ(v->ItemHitTest(item, TPoint{jan.Right - 1, jy}), ihContent);  // continued in February
  EXPECT_EQ(v->ItemHitTest(item, TPoint{feb.Left + 1, fy}), ihContent);   // continued from January
  EXPECT_EQ(v->ItemHitTest(item, TPoint{feb.Right - 1, fy}), ihRight);
  EXPECT_EQ(v->ItemHitTest(item, TPoint{feb.Left + 10, fy}), ihContent);
  EXPECT_EQ(v->ItemHitTest(item, TPoint{feb.Left + 10, feb.Bottom + 2}), ihNone);
  EXPECT_EQ(v->ItemHitTest(nullptr, TPoint{feb.Left + 10, fy}), ihNone);
  EXPECT_EQ(v->FindItemAtPos(feb.Left + 10, fy), item);
  EXPECT_EQ(v->FindItemAtPos(feb.Left + 10, feb.Bottom + 2), nullptr);
  // A cell before day 1 finds nothing.
  const TGVPlannerColumn* c0 = v->Columns()->Items(0);
  EXPECT_EQ(v->FindItemAtPos(c0->Left() + 2, fy), nullptr);
}

TEST_F(YearTest, InsertedItemIsAllDayAndKeepsIt) {
  TTestYear* v = View();
  TGVPlanItem* seen = nullptr;
  v->OnInsertItem = [&](TObject*, TGVPlanItem* Item) { seen = Item; };
  TGVPlanItem* item = Source->AddItem("", "new", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 6), false, false,
                                      clNone, bsBusy);
  v->DoInsertItem(item);
  EXPECT_EQ(seen, item);
  EXPECT_TRUE(item->AllDayEvent());
  item->Revert();
  EXPECT_TRUE(item->AllDayEvent());
}

TEST_F(YearTest, AlternateMonthTitlesAndCellTexts) {
  TTestYear* v = View();
  EXPECT_EQ(v->GetAltMonthTitle(1, 2024), "");
  auto* cal = New<TArithCalendar>(Form);
  v->SetAlternateCalendar(cal);
  EXPECT_EQ(v->GetAltMonthTitle(1, 2024), "m1-m2");  // 1 and 31 January: days 0 and 30
  EXPECT_EQ(v->AltMonthTitles(0), "m1-m2");
  EXPECT_EQ(v->GetAltMonthTitle(2, 2024), "m2");     // days 31 and 59
  EXPECT_EQ(v->AltCellTexts(0, 0), "d1");            // 1 January
  EXPECT_EQ(v->AltCellTexts(3, 1), "d2");            // 1 February: day 31
  EXPECT_EQ(v->AltCellTexts(2, 1), "");              // before 1 February
  EXPECT_EQ(v->GetAltCellText(2, 1), "");
  cal->EmptyFrom = EncodeDate(2024, 1, 31);
  EXPECT_EQ(v->GetAltMonthTitle(1, 2024), "m1");  // one side empty: the other alone
  cal->EmptyMonths = true;
  EXPECT_EQ(v->GetAltMonthTitle(1, 2024), "");
  // The texts are cached: painting asks the provider nothing.
  const int calls = cal->Calls;
  auto* rec = Target(v);
  v->PaintContent(v->ContentRect());
  EXPECT_EQ(cal->Calls, calls);
  EXPECT_FALSE(rec->Find("DrawText").empty());
  v->SetAlternateCalendar(nullptr);
  EXPECT_EQ(v->AltMonthTitles(0), "");
  EXPECT_EQ(v->AltCellTexts(0, 0), "");
}

// SourceChanged reaches the view only once its containers exist, and ResourcesChange filters.
TEST_F(YearTest, ResourcesFilterItems) {
  TTestYear* v = View();
  Source->AddItem("anna", "a", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 6), true, false, clNone, bsBusy);
  Source->AddItem("bob", "b", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 6), true, false, clNone, bsBusy);
  EXPECT_EQ(v->MonthItems(2)->Count(), 2);
  v->Resources()->Add()->SetName("anna");
  ASSERT_EQ(v->MonthItems(2)->Count(), 1);
  EXPECT_EQ(v->MonthItems(2)->Items(0)->PlanItem()->Title(), "a");
}

// Items of the same source dragged from another planner leave their places and show shifted.
TEST_F(YearTest, DragPreviewShowsDraggedItemsShifted) {
  TTestYear* from = View(880, 330);
  TTestYear* to = View(880, 330, 340);
  TGVPlanItem* item = AllDay("a", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 6));
  TRect bar;
  bool x = false, y = false;
  from->GetItemRect(item, 0, 2, bar, x, y);
  const int px = (bar.Left + bar.Right) / 2, py = (bar.Top + bar.Bottom) / 2;
  THeadlessHost* host = HeadlessHost();
  host->MouseDown(from, px, py, mbLeft, {});
  host->MouseMove(from, px, py + 3);
  host->MouseMove(from, px + 8, py + 8);
  const TGVPlannerColumn* c = to->Columns()->Items(to->FirstColumns(2) + 7);  // 8 March
  const int cy = to->ContentRect().Top + to->RowTops(2) + to->RowHeights(2) / 2;
  host->MouseMove(to, (c->Left() + c->Right()) / 2, cy);
  ASSERT_EQ(to->DragPlanner(), from);
  EXPECT_DOUBLE_EQ(to->DropOffset(), 3);
  ASSERT_EQ(to->MonthItems(2)->Count(), 1);
  EXPECT_EQ(to->MonthItems(2)->Items(0)->StartCell(), 7);
  EXPECT_DOUBLE_EQ(to->MonthItems(2)->Items(0)->Offset(), 3);
  host->MouseUp(to, (c->Left() + c->Right()) / 2, cy, mbLeft, {});
  EXPECT_EQ(item->StartTime(), EncodeDate(2024, 3, 8));
  EXPECT_EQ(to->DragPlanner(), nullptr);
  ASSERT_EQ(to->MonthItems(2)->Count(), 1);
  EXPECT_EQ(to->MonthItems(2)->Items(0)->Offset(), 0);
}

// Right to left the bars run from the first day's right bound; the clipped ends swap sides.
TEST_F(YearTest, RightToLeftBarsAreMirrored) {
  SetSysLocaleMiddleEast(true);
  TTestYear* v = View();
  v->SetBiDiMode(bdRightToLeft);
  HeadlessHost()->ProcessMessages();
  ASSERT_TRUE(v->UseRightToLeftAlignment());
  TGVPlanItem* item = AllDay("across", EncodeDate(2024, 1, 30), EncodeDate(2024, 2, 3));
  TRect jan;
  bool before = false, after = false;
  v->GetItemRect(item, 0, 0, jan, before, after);
  EXPECT_EQ(jan.Right, v->Columns()->Items(29)->Right());
  EXPECT_EQ(jan.Left, v->Columns()->Items(30)->Left() + 1);
  const int jy = (jan.Top + jan.Bottom) / 2;
  EXPECT_EQ(v->ItemHitTest(item, TPoint{jan.Right - 1, jy}), ihRight);   // its first day
  EXPECT_EQ(v->ItemHitTest(item, TPoint{jan.Left + 1, jy}), ihContent);  // continued in February
  auto* rec = Target(v);
  v->DrawItemBorder(rec, TRect{10, 10, 110, 30}, false, false, true);
  std::vector<std::vector<int>> strips;
  for (const TCanvasRecord& r : rec->Find("FillRect")) strips.push_back(r.Args);
  EXPECT_EQ(strips, (std::vector<std::vector<int>>{{10, 10, 110, 11}, {10, 29, 110, 30}, {109, 10, 110, 30}}));
}

}  // namespace gvtest
