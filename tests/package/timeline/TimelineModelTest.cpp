// The timeline's model: defaults, snapping, the scroll window and its bar, reading items,
// cell dates, item geometry and hit zones, and the form file.
#include <algorithm>
#include <cmath>

#include "DisplayItemLanes.h"
#include "TimelineFixture.h"
#include "classes/Streaming.h"
#include "classes/TypInfo.h"

namespace gvtest {
namespace {

// One minute as a fraction of a day, the unit TDateTime counts in.
constexpr double Minute = OneHour / 60;

// A tolerance of 1e-7 days, about 8.6 ms, absorbs rounding in sums of day fractions.
bool Near(TDateTime A, TDateTime B) { return std::fabs(A - B) < 1e-7; }
#define EXPECT_TIME(A, B) EXPECT_TRUE(Near((A), (B))) << FormatDateTime("yyyy-mm-dd hh:nn:ss", (A)) << " vs " \
                                                      << FormatDateTime("yyyy-mm-dd hh:nn:ss", (B))

// The bar counts columns: 432 of them, nine pages of 48. The page sits at position 192, four pages
// after ScrollStart, which leaves four days of half-hour columns on each side. With only one row,
// item list 1 does not exist.
TEST_F(TimelineTest, NewPlannerShowsTodayFromNineWithTheWindowCentred) {
  TTimelineView* v = View();
  EXPECT_EQ(v->ColCount(), 48);
  EXPECT_EQ(v->ColTimeSpan(), ct30Minutes);
  EXPECT_EQ(v->Columns()->Count(), 48);
  EXPECT_TIME(v->StartTime(), At(9));
  EXPECT_TIME(v->ScrollStart(), At(9, -4));
  EXPECT_EQ(v->HeaderRows(), 2);
  EXPECT_EQ(v->RowCount(), 1);
  EXPECT_EQ(v->BarCols(), 0);
  EXPECT_EQ(v->ItemListCount(), 1);
  EXPECT_TRUE(v->AutoSizeRows());
  EXPECT_EQ(v->RowHeight(), 80);
  EXPECT_EQ(v->SelectionFlow(), sfHorizontal);
  const TScrollInfo si = v->Bar();
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 431);
  EXPECT_EQ(si.nPage, 48u);
  EXPECT_EQ(si.nPos, 192);
  EXPECT_EQ(v->GetItemLists(0)->CellStart(), v->StartTime());
  EXPECT_THROW(v->GetItemLists(1), EListError);
}

// A window of whole columns gives a whole position, also where the ratio falls just short.
TEST_F(TimelineTest, ScrollPositionIsRoundedForEverySpan) {
  // For each span, the bar position must equal the start's offset from ScrollStart in columns,
  // rounded to the nearest, so a quotient that falls just under 192 still gives 192.
  TTimelineView* v = View();
  for (TGVColumnTimeSpan span : {ct1Minute, ctHour, ctDay, ct30Minutes}) {
    v->SetColTimeSpan(span);
    for (double start : {At(9), At(11.5), At(0, 3), At(23 + 59 * Minute, 1)}) {
      v->SetStartTime(start);
      const TScrollInfo si = v->Bar();
      const long want = std::lround((v->StartTime() - v->ScrollStart()) / v->GetColTimeSpanValue());
      EXPECT_EQ(si.nPos, want) << span;
      // Once the start lies more than four pages after the zero date, the position is four pages
      // of 48 columns, 192, whatever the span.
      if (v->StartTime() > 4 * v->GetColTimeSpanValue() * v->ColCount()) {
        EXPECT_EQ(si.nPos, 192) << span;
      }
    }
  }
}

TEST_F(TimelineTest, StartTimeSnapsToTheColumnSpan) {
  TTimelineView* v = View();
  struct Case {
    TGVColumnTimeSpan Span;
    TDateTime Value, Want;
  } cases[] = {
      {ct30Minutes, At(10.75), At(10)},
      {ct30Minutes, At(10.5 + 20.0 / 3600), At(10)},
      {ctHour, At(10.75), At(10)},
      {ct1Minute, At(10.75 + 30.0 / 3600), At(10.75)},
      {ctDay, At(10.75, 2), At(0, 2)},
  };
  // Starts snap down. With ct30Minutes they go to the whole hour, so 10:45 and 10:30:20 both give
  // 10:00. With ct1Minute 10:45:30 gives 10:45, and with ctDay the start goes to midnight. A later
  // span change snaps again: 10:45 kept under minutes becomes 10:00 under hours.
  for (const Case& c : cases) {
    v->SetColTimeSpan(c.Span);
    v->SetStartTime(c.Value);
    EXPECT_TIME(v->StartTime(), c.Want);
  }
  v->SetColTimeSpan(ct1Minute);
  v->SetStartTime(At(10.75));
  v->SetColTimeSpan(ctHour);
  EXPECT_TIME(v->StartTime(), At(10));
}

TEST_F(TimelineTest, ColCountBelowOneRaisesAndKeepsTheColumns) {
  TTimelineView* v = View();
  try {
    v->SetColCount(0);
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "ColCount must be a positive integer");
  }
  EXPECT_EQ(v->ColCount(), 48);
  EXPECT_EQ(v->Columns()->Count(), 48);
  // With one column the bar still holds nine pages, now one column each: positions 0 to 8 with a
  // page of 1.
  v->SetColCount(1);
  EXPECT_EQ(v->Columns()->Count(), 1);
  EXPECT_EQ(v->Bar().nMax, 8);
  EXPECT_EQ(v->Bar().nPage, 1u);
}

TEST_F(TimelineTest, ResourcesMakeRowsAndTheBar) {
  TTimelineView* v = View();
  v->Resources()->Add()->SetName("Ann");
  v->Resources()->Add()->SetName("Bob");
  v->Resources()->Add()->SetName("A name of twenty-one");
  EXPECT_EQ(v->RowCount(), 3);
  EXPECT_EQ(v->ItemListCount(), 3);
  // BarCols is the longest resource name in characters plus 4. The 20 characters of the third name
  // give 24; after renaming it to Cy, Ann and Bob at 3 characters give 7.
  EXPECT_EQ(v->BarCols(), 24);
  v->Resources()->Items(2)->SetName("Cy");
  EXPECT_EQ(v->BarCols(), 7);
  v->SetColTimeSpan(ctHour);
  for (int i = 0; i < v->ItemListCount(); ++i) {
    EXPECT_EQ(v->GetItemLists(i)->CellStart(), v->StartTime());
    EXPECT_TIME(v->GetItemLists(i)->CellDuration(), OneHour);
  }
  v->SetColTimeSpan(ct30Minutes);
  TGVPlanItem* a = AddItem("a", At(10), At(11), "Bob");
  EXPECT_EQ(v->GetItemLists(1)->Count(), 1);
  EXPECT_EQ(v->GetCellResource(0, 2), v->Resources()->Items(2));
  // Without grouping there is one row and no name bar, and Bob's item moves into the single list
  // with no resource behind its cells.
  v->SetGroupBy(grNone);
  EXPECT_EQ(v->RowCount(), 1);
  EXPECT_EQ(v->BarCols(), 0);
  ASSERT_EQ(v->GetItemLists(0)->Count(), 1);
  EXPECT_EQ(v->GetItemLists(0)->Items(0)->PlanItem(), a);
  EXPECT_EQ(v->GetCellResource(0, 0), nullptr);
}

// The bar is as wide as the longest name in characters, whatever their UTF-8 length.
TEST_F(TimelineTest, BarColsCountCharactersNotBytes) {
  TTimelineView* v = View();
  TGVPlannerResource* r = v->Resources()->Add();
  // Characters plus 4 again: six accented Latin letters give 10, six CJK characters give 10
  // although they take 18 bytes, sixteen two-byte letters give 20, and Ann gives 7.
  for (auto [name, cols] : {std::pair{"Z\u00e4\u00f6\u00fc\u00df\u00e9", 10},
                            std::pair{"\u5c71\u7530\u592a\u90ce\u3055\u3093", 10},
                            std::pair{"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4", 20},
                            std::pair{"Ann", 7}}) {
    r->SetName(name);
    EXPECT_EQ(v->BarCols(), cols) << name;
  }
}

// Resources whose names differ only in case keep their own rows.
TEST_F(TimelineTest, ItemsGoToTheResourceOfTheirExactName) {
  TTimelineView* v = View();
  v->Resources()->Add()->SetName("Bob");
  v->Resources()->Add()->SetName("bob");
  AddItem("lower", At(10), At(11), "bob");
  EXPECT_EQ(v->GetItemLists(0)->Count(), 0);
  ASSERT_EQ(v->GetItemLists(1)->Count(), 1);
}

TEST_F(TimelineTest, ScrollCodesMoveTheStartInBothDirections) {
  struct Case {
    int Code;
    double Hours;  // the move in time, left to right
  } cases[] = {{SB_LINERIGHT, 1}, {SB_LINELEFT, -1}, {SB_PAGERIGHT, 24}, {SB_PAGELEFT, -24}, {SB_LEFT, 0},
               {SB_RIGHT, 0}, {SB_TOP + 100, 0}};
  // Each pass sets the locale first and then builds a fresh view, which is freed at the end of the
  // pass. A line moves one hour and a page 24 hours. SB_LEFT, SB_RIGHT and SB_TOP + 100 move
  // nothing. Right to left, every move is mirrored.
  for (bool rtl : {false, true}) {
    SetSysLocaleMiddleEast(rtl);
    TTimelineView* v = View();
    if (rtl) v->SetBiDiMode(bdRightToLeft);
    ASSERT_EQ(v->UseRightToLeftAlignment(), rtl);
    for (const Case& c : cases) {
      v->SetStartTime(At(9));
      EXPECT_EQ(v->HScroll(c.Code), 0);
      EXPECT_TIME(v->StartTime(), At(9 + (rtl ? -c.Hours : c.Hours))) << c.Code << " rtl " << rtl;
    }
    v->Free();
  }
}

TEST_F(TimelineTest, ThumbDragsInsideTheWindowAndEndScrollMovesIt) {
  TTimelineView* v = View();
  const TDateTime window = v->ScrollStart();
  // Dragging to 380 moves the start 380 half-hour columns past ScrollStart without moving the
  // window. Ending the drag then puts ScrollStart seven days before the start, at position 7 × 48
  // = 336.
  v->HScroll(SB_THUMBTRACK, 380);
  EXPECT_TIME(v->StartTime(), window + 380 * 30 * Minute);
  EXPECT_TIME(v->ScrollStart(), window);
  v->HScroll(SB_ENDSCROLL);
  EXPECT_TIME(v->ScrollStart(), v->StartTime() - 7);
  EXPECT_EQ(v->Bar().nPos, 7 * 48);
  v->HScroll(SB_THUMBPOSITION, 10);
  v->HScroll(SB_ENDSCROLL);
  EXPECT_TIME(v->ScrollStart(), v->StartTime() - 1);
  // Right to left the thumb runs the other way.
  SetSysLocaleMiddleEast(true);
  v->SetBiDiMode(bdRightToLeft);
  v->SetStartTime(At(9));
  // Right to left the position is mirrored against 384, the first column of the last page, so
  // offset 192 shows as 192. The thumb at 0 puts the start 384 columns, 8 days, after ScrollStart.
  EXPECT_EQ(v->Bar().nPos, 8 * 48 - 192);
  v->HScroll(SB_THUMBTRACK, 0);
  EXPECT_TIME(v->StartTime(), v->ScrollStart() + 8);
}

// A window wider than the message's 16 bits is read from the bar's 32-bit track position.
TEST_F(TimelineTest, ThumbPastSixteenBitsReadsTheTrackPosition) {
  for (bool rtl : {false, true}) {
    SetSysLocaleMiddleEast(rtl);
    TTimelineView* v = View();
    if (rtl) v->SetBiDiMode(bdRightToLeft);
    v->SetColTimeSpan(ct1Minute);
    v->SetColCount(5000);
    const TDateTime window = v->ScrollStart();
    Host->ThumbTrack(v, SB_HORZ, 40000);
    Host->ProcessMessages();
    // With 5000 one-minute columns the last page starts 8 × 5000 = 40000 columns in. So right to
    // left, a thumb at 40000 means column 0 and the start lands on the window's own start.
    const int cols = rtl ? 8 * 5000 - 40000 : 40000;
    // The end of the drag then moves the window; the start stays where the thumb was let go.
    EXPECT_TIME(v->StartTime(), window + cols * Minute) << rtl;
    v->Free();
  }
}

TEST_F(TimelineTest, LineStepsMoveTheWindowOnlyAtItsEnds) {
  TTimelineView* v = View();
  v->SetStartTime(At(9));
  const TDateTime window = v->ScrollStart();
  // Ninety-six one-hour lines, four days, carry the start from the centre to the last page without
  // moving the window. One more line moves the window so the start is eight days in. Going left,
  // the extra line puts ScrollStart on the start itself.
  for (int i = 0; i < 4 * 24; ++i) v->HScroll(SB_LINERIGHT);
  EXPECT_TIME(v->ScrollStart(), window);
  v->HScroll(SB_LINERIGHT);
  EXPECT_TIME(v->ScrollStart(), v->StartTime() - 8);
  v->SetStartTime(At(9));
  const TDateTime centred = v->ScrollStart();
  for (int i = 0; i < 4 * 24; ++i) v->HScroll(SB_LINELEFT);
  EXPECT_TIME(v->ScrollStart(), centred);
  v->HScroll(SB_LINELEFT);
  EXPECT_TIME(v->ScrollStart(), v->StartTime());
}

TEST_F(TimelineTest, RequestsCoverTheWindowInWholeDaysOnlyWhenItMoves) {
  TTimelineView* v = View();
  // The first request covers whole days, from midnight four days back to midnight six days on: the
  // nine-day window ends at 9:00 five days on, and that is rounded up to the next midnight.
  ASSERT_FALSE(Requests.empty());
  EXPECT_TIME(Requests.back().first, At(0, -4));
  EXPECT_TIME(Requests.back().second, At(0, 6));
  Requests.clear();
  v->HScroll(SB_LINERIGHT);
  v->HScroll(SB_PAGELEFT);
  EXPECT_TRUE(Requests.empty());
  // A far jump moves the window twice; the source asks only for what it has not had.
  v->SetStartTime(At(9, 30));
  ASSERT_FALSE(Requests.empty());
  TDateTime last = 0;
  for (const auto& r : Requests) {
    EXPECT_EQ(Frac(r.first), 0.0);
    EXPECT_EQ(Frac(r.second), 0.0);
    last = std::max(last, r.second);
  }
  // The first request begins at day 22, eight days before the new start. The latest ends at
  // midnight of day 36, after the centred window ends at 9:00 on day 35.
  EXPECT_TIME(Requests.front().first, At(0, 22));
  EXPECT_TIME(last, At(0, 36));
}

TEST_F(TimelineTest, ReadItemsKeepsThePageBoundaries) {
  TTimelineView* v = View();
  // The page runs from 9:00 to 9:00 the next day. ends at start only touches its start, and after
  // begins at its end, so only before and last are shown.
  TGVPlanItem* before = AddItem("before", At(8), At(10));
  AddItem("ends at start", At(7), At(9));
  AddItem("after", At(9, 1), At(10, 1));
  TGVPlanItem* last = AddItem("last", At(8.5, 1), At(12, 1));
  TGVDisplayItems* list = v->GetItemLists(0);
  ASSERT_EQ(list->Count(), 2);
  TGVDisplayItem* b = v->FindDisplayItem(before, 0, 0);
  ASSERT_NE(b, nullptr);
  // before covers cells 0 and 1, from 9:00 to 10:00, and is flagged as going on before the page.
  // Its rectangle spans those two columns, with the right edge one pixel in.
  EXPECT_EQ(b->EndCell(), 1);
  bool extBefore = false, extAfter = true;
  const TRect r = v->Rect(b, 0, &extBefore, &extAfter);
  EXPECT_TRUE(extBefore);
  EXPECT_FALSE(extAfter);
  EXPECT_EQ(r.Left, v->Columns()->Items(0)->Left());
  EXPECT_EQ(r.Right, v->Columns()->Items(1)->Right() - 1);
  TGVDisplayItem* l = v->FindDisplayItem(last, 0, 0);
  ASSERT_NE(l, nullptr);
  v->Rect(l, 0, &extBefore, &extAfter);
  EXPECT_TRUE(extAfter);
  // The left end of an item that goes on before the page is no resize zone.
  const TPoint leftEnd{r.Left + 1, (r.Top + r.Bottom) / 2};
  EXPECT_NE(v->ItemHitTest(before, leftEnd), ihLeft);
}

// While an item is dragged over the planner, it shows at the drop place and not at its own.
TEST_F(TimelineTest, DragPreviewShowsTheItemAtTheDropPlace) {
  TTimelineView* v = View();
  // Item a, 10:00 to 11:00, sits at cell 2. Over column 6, which is 12:00, it shows offset by two
  // hours at cell 6.
  TGVPlanItem* a = AddItem("a", At(10), At(11));
  const TRect r = v->Rect(v->FindDisplayItem(a, 0, 0), 0);
  const int y = (r.Top + r.Bottom) / 2, x = (r.Left + r.Right) / 2;
  Host->MouseDown(v, x, y, mbLeft, {});
  Host->MouseMove(v, x, y + 3);
  Host->MouseMove(v, x + 8, y + 8);
  const TGVPlannerColumn* target = v->Columns()->Items(6);
  Host->MouseMove(v, (target->Left() + target->Right()) / 2, y);
  ASSERT_EQ(v->GetItemLists(0)->Count(), 1);
  TGVDisplayItem* d = v->GetItemLists(0)->Items(0);
  EXPECT_EQ(d->PlanItem(), a);
  EXPECT_TIME(d->Offset(), 2 * OneHour);
  EXPECT_EQ(d->StartCell(), 6);
  Host->KeyDown(VK_ESCAPE);
  Host->MouseUp(v, (target->Left() + target->Right()) / 2, y, mbLeft, {});
  Host->ProcessMessages();
}

// A read that raises leaves no container bracket open: the next read lays items out.
TEST_F(TimelineTest, ReadItemsClosesItsBracketsWhenItRaises) {
  TTimelineView* v = View();
  TGVPlanItem* item = AddItem("a", At(10), At(11));
  v->FailShow = true;
  // FailShow makes CanShowItem throw, so ReadItems raises part way. The second read must still
  // place the 10:00 to 11:00 item on cells 2 and 3.
  EXPECT_THROW(v->ReadItems(), Exception);
  v->FailShow = false;
  v->ReadItems();
  TGVDisplayItem* d = v->FindDisplayItem(item, 0, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->StartCell(), 2);
  EXPECT_EQ(d->EndCell(), 3);
}

// A timed item that meets none of the all-day items of its row keeps a lane of its own; the
// all-day items count only their own lanes.
TEST_F(TimelineTest, AnItemAloneInItsCellsIsAloneInItsRow) {
  TTimelineView* v = View();  // 48 half-hour cells from 9:00
  TGVPlanItem* timed = AddItem("timed", At(10), At(11));
  // The all-day items fill the next day from cell 30, which is midnight (9:00 plus 30 half hours),
  // so they never meet the timed item on cells 2 and 3.
  TGVPlanItem* allDay[] = {Source->AddItem("", "c", At(0, 1), At(0, 2), true, false, clNone, bsBusy),
                           Source->AddItem("", "b", At(0, 1), At(0, 2), true, false, clNone, bsBusy),
                           Source->AddItem("", "a", At(0, 1), At(0, 2), true, false, clNone, bsBusy)};
  ExpectAloneBesideThreeLanes(v, timed, 0, allDay, 0, 0);
}

TEST_F(TimelineTest, LanesAndHitZones) {
  TTimelineView* v = View();
  TGVPlanItem* a = AddItem("a", At(10), At(12));
  TGVPlanItem* b = AddItem("b", At(11), At(13));
  const TRect ra = v->Rect(v->FindDisplayItem(a, 0, 0), 0), rb = v->Rect(v->FindDisplayItem(b, 0, 0), 0);
  // Lanes start 3 pixels below the content top. An item is CharHeight + 6 tall, and the next lane
  // begins 3 pixels below it, CharHeight + 9 from the first.
  EXPECT_EQ(ra.Top, v->ContentRect().Top + 3);
  EXPECT_EQ(ra.Bottom - ra.Top, v->CharHeight() + 6);
  EXPECT_EQ(rb.Top - ra.Top, v->CharHeight() + 9);
  const int cy = (ra.Top + ra.Bottom) / 2, cx = (ra.Left + ra.Right) / 2;
  struct Case {
    TPoint P;
    TGVItemHit Want;
  } cases[] = {{{ra.Left + 1, cy}, ihLeft},      {{ra.Right - 2, cy}, ihRight},
               {{cx, ra.Bottom - 2}, ihSelect},  {{cx, cy}, ihContent},
               {{ra.Left + 1, ra.Bottom - 1}, ihLeft}, {{cx, ra.Bottom + 1}, ihNone}};
  // One pixel inside the left edge gives ihLeft, two inside the right edge gives ihRight, and the
  // bottom strip gives ihSelect. The bottom-left corner still gives ihLeft, so the edge wins over
  // the strip, and a point below the item gives ihNone.
  for (const Case& c : cases) EXPECT_EQ(v->ItemHitTest(a, c.P), c.Want) << c.P.X << "," << c.P.Y;
  EXPECT_EQ(v->FindItemAtPos(cx, cy), a);
  EXPECT_EQ(v->FindItemAtPos((rb.Left + rb.Right) / 2, rb.Top + 2), b);
  EXPECT_EQ(v->ItemHitTest(nullptr, {cx, cy}), ihNone);
  TRect edit = v->GetItemEditRect(a, 4, 0);
  EXPECT_EQ(edit, (TRect{ra.Left + 2, ra.Top + 2, ra.Right - 2, ra.Bottom - 2}));
  TDateTime s = 0, e = 0;
  // Cell 3 is 9:00 plus three half hours, 10:30 to 11:00. Cell 48 lies past the last of the 48
  // cells and gives a start of -1.
  v->GetCellDates(3, 0, s, e);
  EXPECT_TIME(s, At(10.5));
  EXPECT_TIME(e, At(11));
  v->GetCellDates(48, 0, s, e);
  EXPECT_EQ(s, -1.0);
}

// Rows before the first shown row have no rectangle, and a timeline lower than one row
// scrolled past its rows paints without reading outside its row tables.
TEST_F(TimelineTest, RowsOutsideTheShownRowsHaveNoRectangle) {
  // At 60 pixels with fixed rows and TopRow 1, Ann's item on row 0 lies above the shown rows and
  // row 2 does not exist, so both give the -1 rectangle. A 500-pixel row height and a wheel step
  // take TopRow to RowCount, and painting there must still leave it at -1.
  TTimelineView* v = View(980, 60);
  v->SetAutoSizeRows(false);
  v->Resources()->Add()->SetName("Ann");
  v->Resources()->Add()->SetName("Bob");
  TGVPlanItem* a = AddItem("a", At(10), At(11), "Ann");
  v->SetTopRow(1);
  ASSERT_EQ(v->TopRow(), 1);
  TGVDisplayItem* d = v->FindDisplayItem(a, 0, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(v->Rect(d, 0), (TRect{-1, -1, -1, -1}));
  EXPECT_EQ(v->Rect(d, 2), (TRect{-1, -1, -1, -1}));
  v->SetRowHeight(500);
  Host->Wheel(v, 100, 40, -1);
  Host->ProcessMessages();
  EXPECT_EQ(v->TopRow(), v->RowCount());
  TRecordingCanvas* rec = Recorder();
  v->PaintOn(rec);
  EXPECT_EQ(v->Rect(d, 0), (TRect{-1, -1, -1, -1}));
}

TEST_F(TimelineTest, InsertedItemTakesTheSelectedRowsResource) {
  TTimelineView* v = View();
  for (const char* n : {"Ann", "Bob", "Cy"}) v->Resources()->Add()->SetName(n);
  // TRect is Left, Top, Right, Bottom, so the selection lies on row 2 and the inserted item takes
  // the third resource, Cy.
  v->SetSelection(TRect{2, 2, 3, 2});
  TOwned<TGVPlanItem> item(New<TGVPlanItem>());
  v->DoInsertItem(item.Get());
  EXPECT_EQ(item->Resource(), "Cy");
}

class TTimelineForm : public TComponent {};

// StartTime is always written, also at 0, and read back before the window centres on it.
TEST_F(TimelineTest, FormFileRoundTripKeepsStartTimeZero) {
  DefineClass<TTimelineForm, TComponent>();
  auto* root = New<TTimelineForm>(nullptr);
  root->SetName("Form1");
  auto* v = New<TGVTimelinePlanner>(root);
  v->SetName("Timeline1");
  v->SetStartTime(0);
  v->SetColTimeSpan(ctHour);
  v->SetColCount(24);
  const std::string text = WriteComponentText(root);
  root->Free();
  EXPECT_NE(text.find("Left = 0"), std::string::npos) << text;
  EXPECT_NE(text.find("ColCount = 24"), std::string::npos) << text;
  EXPECT_NE(text.find("ColTimeSpan = ctHour"), std::string::npos) << text;
  EXPECT_NE(text.find("StartTime = 0"), std::string::npos) << text;
  // ColTimeSpan is written before StartTime, so reading sets the span first and the start is
  // snapped under the span it was saved with.
  EXPECT_LT(text.find("ColTimeSpan"), text.find("StartTime"));
  TComponent* read = ReadComponentText(text);
  ASSERT_NE(read, nullptr);
  auto* back = dynamic_cast<TGVTimelinePlanner*>(read->FindComponent("Timeline1"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->StartTime(), 0.0);
  EXPECT_EQ(back->ColTimeSpan(), ctHour);
  EXPECT_EQ(back->ColCount(), 24);
  EXPECT_EQ(WriteComponentText(read), text);
  read->Free();
}

}  // namespace
}  // namespace gvtest
