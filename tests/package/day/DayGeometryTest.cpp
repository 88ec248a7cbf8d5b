// The day planner's geometry: grid and band rectangles, lanes, hit zones in both directions,
// edit rectangles, and columns outside the layout.
#include "DayFixture.h"

namespace gvtest {
namespace {

class DayGeometryTest : public DayTest {
protected:
  // Restores the locale that HitZonesInBothDirections switches, before the base teardown, so a
  // right-to-left setting does not carry into later tests.
  void TearDown() override {
    SetSysLocaleMiddleEast(false);
    DayTest::TearDown();
  }
  // Wraps GetItemRect's out-parameters; Before and After tell whether the item goes on past the
  // cell's start or end, and either pointer may be null when that flag is not wanted.
  static TRect RectOf(TGVDayPlanner* V, TGVPlanItem* Item, int Col, int Row, bool* Before = nullptr,
                      bool* After = nullptr) {
    TRect r;
    bool b = false, a = false;
    V->GetItemRect(Item, Col, Row, r, b, a);
    if (Before) *Before = b;
    if (After) *After = a;
    return r;
  }
};

// Rows are half hours here: 9:00 is row 18 and 10:00 row 20, and a rectangle's bottom sits one
// pixel above the next row's top.
TEST_F(DayGeometryTest, GridItemCoversItsRows) {
  TDayView* v = View();
  v->SetDayCount(2);
  TGVPlanItem* nine = AddH("nine", 9, 10);
  TGVPlanItem* night = AddH("night", 22, 26);
  TGVPlanItem* midnight = AddH("to midnight", 20, 24);
  const int rh = v->RowHeights(0), top = v->ContentRect().Top;
  const TRect r = RectOf(v, nine, 0, 0);
  EXPECT_EQ(r.Top, rh * (18 - v->TopRow()) + top);
  EXPECT_EQ(r.Bottom, rh * (20 - v->TopRow()) + top - 1);
  bool before = false, after = false;
  // "night" runs 22:00 to 2:00 next day, so column 0 reports it going on after and column 1
  // reports it coming from before.
  RectOf(v, night, 0, 0, &before, &after);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  RectOf(v, night, 1, 0, &before, &after);
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  // An end exactly at midnight fills the day down to row 48 without spilling into the next column.
  const TRect m = RectOf(v, midnight, 0, 0, &before, &after);
  EXPECT_FALSE(after);
  EXPECT_EQ(m.Bottom, rh * (48 - v->TopRow()) + top - 1);
  // Not shown in a column: the inherited empty rectangle.
  EXPECT_EQ(RectOf(v, nine, 1, 0), (TRect{-1, -1, -1, -1}));
}

TEST_F(DayGeometryTest, LanesShareTheColumnWidth) {
  TDayView* v = View();
  const TGVPlannerColumn* c = v->Columns()->Items(0);
  // Widens the view by the difference so column 0 is exactly 100 pixels, which makes the lane
  // numbers below exact.
  v->SetWidth(v->Width() + 100 - (c->Right() - c->Left()));
  ASSERT_EQ(c->Right() - c->Left(), 100);
  TGVPlanItem* a = AddH("a", 9, 12);
  TGVPlanItem* b = AddH("b", 9.5, 12);
  TGVPlanItem* d = AddH("c", 10, 12);
  int i = 0;
  // Three overlapping items take three lanes 32 pixels apart, each 29 wide; the third starts at
  // Left + 64.
  for (TGVPlanItem* item : {a, b, d}) {
    const TRect r = RectOf(v, item, 0, 0);
    EXPECT_EQ(r.Left, c->Left() + 32 * i) << i;
    EXPECT_EQ(r.Right - r.Left, 29) << i;
    ++i;
  }
  Source->Clear();
  const TRect alone = RectOf(v, AddH("alone", 9, 10), 0, 0);
  // With no neighbour the one item takes the whole lane width less its margins, 95 of 100.
  EXPECT_EQ(alone.Right - alone.Left, 95);
}

TEST_F(DayGeometryTest, BandRectanglesPerGrouping) {
  TDayView* v = View(700);
  AddResources(v, {"A", "B"});
  v->SetGroupBy(grResource);
  // With two resources and three days under grResource, columns 3 to 5 belong to "B", so a band
  // from day 1 to day 5 reaches the last column and goes on after it.
  v->SetDayCount(3);
  TGVPlanItem* item = Add("trip", 1, 5, true, "B");
  const int ch = v->CharHeight();
  bool before = false, after = false;
  TRect r = RectOf(v, item, 4, -1, &before, &after);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  EXPECT_EQ(r.Left, v->Columns()->Items(4)->Left() + 2);
  EXPECT_EQ(r.Right, v->Columns()->Items(5)->Right());
  EXPECT_EQ(r.Top, v->SubHeaderRect().Top + 2);
  EXPECT_EQ(r.Bottom, r.Top + ch + 4);
  // Column 2 is resource "A"'s, so no band is found there at the band's height.
  EXPECT_EQ(v->FindItemAtPos(v->Columns()->Items(5)->Left() + 5, r.Top + 3), item);
  EXPECT_EQ(v->FindItemAtPos(v->Columns()->Items(2)->Left() + 5, r.Top + 3), nullptr);

  // Under grDate each day's column of the resource holds its own part.
  v->SetGroupBy(grDate);
  Source->Clear();
  item = Add("two days", 0, 2, true, "A");
  const TRect d0 = RectOf(v, item, 0, -1, &before, &after);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  EXPECT_EQ(d0.Left, v->Columns()->Items(0)->Left() + 2);
  EXPECT_EQ(d0.Right, v->Columns()->Items(0)->Right());
  const TRect d1 = RectOf(v, item, 2, -1, &before, &after);
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  EXPECT_EQ(d1.Left, v->Columns()->Items(2)->Left());
  EXPECT_EQ(d1.Right, v->Columns()->Items(2)->Right() - 3);
  // Under grDate resources alternate within each day, so column 1 is day 0 of "B" and column 2 is
  // day 1 of "A".
  EXPECT_EQ(RectOf(v, item, 1, -1), (TRect{-1, -1, -1, -1}));  // resource B's column
  // Hit testing a band cell insets only the item's first and last day.
  const int y = d0.Top + 3;
  // The band's first day is inset 2 on the left and its last day 3 on the right, so only those
  // edges miss.
  EXPECT_EQ(v->FindItemAtPos(v->Columns()->Items(0)->Left() + 1, y), nullptr);
  EXPECT_EQ(v->FindItemAtPos(v->Columns()->Items(0)->Right() - 2, y), item);
  EXPECT_EQ(v->FindItemAtPos(v->Columns()->Items(2)->Left() + 1, y), item);
  EXPECT_EQ(v->FindItemAtPos(v->Columns()->Items(2)->Right() - 2, y), nullptr);
}

TEST_F(DayGeometryTest, HitZonesInBothDirections) {
  // Each pass builds its own view and frees it at the end, so the two directions never share a
  // planner.
  for (bool rtl : {false, true}) {
    SetSysLocaleMiddleEast(rtl);
    TDayView* v = View();
    if (rtl) v->SetBiDiMode(bdRightToLeft);
    ASSERT_EQ(v->UseRightToLeftAlignment(), rtl);
    v->SetTopRow(16);
    TGVPlanItem* item = AddH("meeting", 9, 11);
    const TRect r = RectOf(v, item, 0, 0);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    const int lead = rtl ? r.Right - 3 : r.Left + 2, pastLead = rtl ? r.Right - 8 : r.Left + 7;
    struct Case {
      int X, Y;
      TGVItemHit Hit;
    } cases[] = {{cx, r.Top, ihTop},          {cx, r.Top + 3, ihTop},      {cx, r.Top + 4, ihContent},
                 {cx, r.Bottom - 1, ihBottom}, {cx, r.Bottom - 4, ihBottom}, {lead, cy, ihSelect},
                 {pastLead, cy, ihContent},    {cx, r.Bottom, ihNone}};
    for (const Case& c : cases)
      EXPECT_EQ(v->ItemHitTest(item, TPoint{c.X, c.Y}), c.Hit) << rtl << " " << c.X << "," << c.Y;
    EXPECT_EQ(v->FindItemAtPos(cx, cy), item);
    // The band: resize edges on the physical sides, none on a clipped side.
    TGVPlanItem* band = Add("band", -1, 1, true);
    const TRect b = RectOf(v, band, 0, -1);
    const int by = (b.Top + b.Bottom) / 2;
    EXPECT_EQ(v->ItemHitTest(band, TPoint{rtl ? b.Left + 1 : b.Right - 1, by}), rtl ? ihLeft : ihRight) << rtl;
    EXPECT_EQ(v->ItemHitTest(band, TPoint{rtl ? b.Right - 1 : b.Left + 1, by}), ihContent) << rtl;
    // A grid item that starts before the first row has no top edge.
    v->SetShowActiveTimeOnly(true);
    Source->Clear();
    TGVPlanItem* early = AddH("early", 7, 9);
    const TRect e = RectOf(v, early, 0, 0);
    EXPECT_NE(v->ItemHitTest(early, TPoint{(e.Left + e.Right) / 2, e.Top + 1}), ihTop);
    v->Free();
  }
}

TEST_F(DayGeometryTest, EditRectangles) {
  TDayView* v = View();
  // Top row 16 is 8:00, which puts the 1:00 item further down wholly above the content.
  v->SetTopRow(16);
  TGVPlanItem* item = AddH("meeting", 9, 11);
  const TRect r = RectOf(v, item, 0, 0);
  // The left inset of 7 leaves the select strip outside the edit box, matching the hit zones.
  EXPECT_EQ(v->GetItemEditRect(item, 0, 0), (TRect{r.Left + 7, r.Top + 2, r.Right - 2, r.Bottom - 2}));
  TGVPlanItem* band = Add("band", 0, 1, true);
  const TRect b = RectOf(v, band, 0, -1);
  EXPECT_EQ(v->GetItemEditRect(band, 0, -1), (TRect{b.Left + 2, b.Top + 2, b.Right - 2, b.Bottom - 2}));
  // Scrolled wholly out of the content: empty.
  TGVPlanItem* early = AddH("early", 1, 2);
  EXPECT_EQ(v->GetItemEditRect(early, 0, 0), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(v->GetItemEditRect(nullptr, 0, 0), (TRect{0, 0, 0, 0}));
}

TEST_F(DayGeometryTest, AColumnPastTheLastIsNoCell) {
  TDayView* v = View();
  AddResources(v, {"A", "B"});
  v->SetGroupBy(grResource);
  TGVPlanItem* item = AddH("a", 9, 10, "B");
  // Count is one past the last column; every lookup there yields null or -1 and CalcItemLeftRight
  // leaves its -7 sentinels untouched.
  const int past = v->Columns()->Count();
  EXPECT_EQ(v->FindDisplayItem(item, past, 0), nullptr);
  EXPECT_EQ(v->FindDisplayItem(item, past, -1), nullptr);
  EXPECT_EQ(v->GetCellResource(past, 0), nullptr);
  EXPECT_NE(v->FindDisplayItem(item, past - 1, 0), nullptr);
  int l = -7, r = -7;
  TGVDisplayItem* di = v->FindDisplayItem(item, past - 1, 0);
  v->CalcItemLeftRight(di, past, l, r);
  EXPECT_EQ(l, -7);
  EXPECT_EQ(r, -7);
  EXPECT_EQ(RectOf(v, item, past, 0), (TRect{-1, -1, -1, -1}));
  TDateTime s = 0, e = 0;
  v->GetCellDates(past, 0, s, e);
  EXPECT_EQ(s, -1.0);
}

}  // namespace
}  // namespace gvtest
