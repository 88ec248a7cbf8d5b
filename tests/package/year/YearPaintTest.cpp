// The year planner's painting and printing, on the recording canvas.
#include "YearFixture.h"

namespace gvtest {

namespace {
bool Inside(const TCanvasRecord& R, const TRect& Cell) {
  return R.Args.size() >= 4 && R.Args[0] >= Cell.Left && R.Args[2] <= Cell.Right && R.Args[1] >= Cell.Top &&
         R.Args[3] <= Cell.Bottom;
}
TRect CellRect(TTestYear* V, int Col, int Row) {
  const TGVPlannerColumn* c = V->Columns()->Items(Col);
  const int top = V->ContentRect().Top + V->RowTops(Row);
  return TRect{c->Left(), top, c->Right(), top + V->RowHeights(Row)};
}
}  // namespace

TEST_F(YearTest, CornerYearAndMonthTitles) {
  TTestYear* v = View();
  auto* rec = Target(v);
  v->PaintHeaderCorner(v->HeaderCornerRect());
  EXPECT_EQ(Texts(rec, "2024").size(), 1u);
  v->PaintBar(v->BarRect());
  // Each title is measured, then drawn.
  EXPECT_EQ(Texts(rec, "January").size(), 2u);
  EXPECT_EQ(Texts(rec, "December").size(), 2u);
  // The corner's two edges, the bar's inner edge, then a separator below every row but the last.
  EXPECT_EQ(rec->Find("DrawEdge").size(), 2u + 1u + 11u);
  rec->ClearLog();
  v->SetFirstMonth(7);
  v->PaintHeaderCorner(v->HeaderCornerRect());
  v->PaintBar(v->BarRect());
  EXPECT_EQ(Texts(rec, "2024-2025").size(), 1u);
  EXPECT_EQ(Texts(rec, "July 2024").size(), 2u);
  EXPECT_EQ(Texts(rec, "January 2025").size(), 2u);
  EXPECT_EQ(Texts(rec, "August").size(), 2u);
  // With an alternate calendar the title takes a second line, centred together in the row.
  rec->ClearLog();
  v->SetFirstMonth(1);
  v->SetAlternateCalendar(New<TArithCalendar>(Form));
  v->PaintBar(v->BarRect());
  auto jan = Texts(rec, "January\r\nm1-m2");
  ASSERT_EQ(jan.size(), 2u);  // measured, then drawn
  EXPECT_NE(jan[0].Flags & DT_CALCRECT, 0u);
  const int h = 2 * v->CharHeight(), d = v->RowHeights(0) - h;
  EXPECT_EQ(jan[1].Args[1], v->BarRect().Top + (d > 0 ? d / 2 : 0));
}

// Day numbers in four fifths of a font of 8 points or more, and a smaller font as it is.
TEST_F(YearTest, DayNumberFontSizes) {
  TTestYear* v = View();
  for (auto [size, expected] : {std::pair{7, 7}, {8, 6}, {10, 8}}) {
    v->Font()->SetSize(size);
    auto* rec = Target(v);
    v->PaintContent(v->ContentRect());
    auto days = Texts(rec, "15");
    ASSERT_EQ(days.size(), 12u);
    EXPECT_EQ(FontSize(days[0]), expected) << size;
    // The canvas is back at the full size.
    EXPECT_EQ(v->Canvas()->Font()->Size(), size);
    // DayNumberHeight is the text height of that reduced font on the screen.
    TOwned<TFont> small(New<TFont>());
    small->Assign(v->Font());
    small->SetSize(expected);
    TEXTMETRICA tm{};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, small->Handle());
    GetTextMetricsA(dc, tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(v->DayNumberHeight(), tm.tmHeight) << size;
  }
}

TEST_F(YearTest, PrintedDayNumberSizes) {
  TTestYear* v = View();
  for (auto [size, expected] : {std::pair{10, 7}, {11, 7}, {12, 8}}) {
    v->PrintFont()->SetSize(size);
    auto* rec = Own(New<TRecordingCanvas>(1000, 800, 96));
    v->Print(rec, TRect{0, 0, 1000, 800}, clWhite, clSilver, clBlack, clBlack, 1, false, false);
    auto days = Texts(rec, "15");
    ASSERT_EQ(days.size(), 12u);
    EXPECT_EQ(FontSize(days[0]), expected) << size;
    // On paper the corner shows no year.
    EXPECT_TRUE(Texts(rec, "2024").empty());
  }
}

// The fill table: selected, plain and shaded day cells, cells outside the month, grid lines.
TEST_F(YearTest, CellFillsAndGridLines) {
  TTestYear* v = View();
  v->SetBackgroundColor(clYellow);
  v->SetColor(clWhite);
  auto* rec = Target(v);
  v->PaintContent(v->ContentRect());
  auto fillsIn = [&](const TRect& Cell) {
    std::vector<std::string> out;
    for (const TCanvasRecord& r : rec->Find("FillRect"))
      if (Inside(r, Cell)) out.push_back(r.ToString());
    return out;
  };
  // Row 1 (February 2024) starts on column 3: column 0 is outside the month, unshaded.
  const TRect outside = CellRect(v, 0, 1);
  auto out = fillsIn(outside);
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out[0].find(Hex(ColorToRGB(clWhite))), std::string::npos) << out[0];
  // Without dithering the grid strips are the same grey on every kind of cell.
  auto bottomStrip = [&](const TRect& Cell) {
    for (const TCanvasRecord& r : rec->Find("FillRect"))
      if (r.Args.size() == 4 && r.Args[1] == Cell.Bottom - 1 && r.Args[3] == Cell.Bottom && r.Args[0] == Cell.Left)
        return r.Brush;
    return std::string("none");
  };
  const std::string grey = bottomStrip(outside);
  EXPECT_NE(grey, "none");
  EXPECT_EQ(bottomStrip(CellRect(v, 4, 1)), grey);   // a day cell
  EXPECT_EQ(bottomStrip(CellRect(v, 36, 1)), grey);  // after the month
  EXPECT_EQ(bottomStrip(CellRect(v, 4, 11)), "none");  // the last row has no bottom line
  // Dithered, they take the day cells' colour and the colour of the cells outside the month.
  v->SetDitherBackground(true);
  v->Onto(rec);
  rec->ClearLog();
  v->PaintContent(v->ContentRect());
  EXPECT_NE(bottomStrip(CellRect(v, 4, 1)), bottomStrip(outside));
  v->SetDitherBackground(false);
  // The focused selection is clHighlight with clHighlightText numbers; with an item selected
  // it looks unselected.
  v->SetFocus();
  HeadlessHost()->ProcessMessages();
  v->SetSelection(TRect{4, 1, 4, 1});  // 2 February
  ASSERT_TRUE(v->Focused());
  ASSERT_TRUE(v->IsCellSelected(4, 1));
  v->Onto(rec);  // the window's own paint took the canvas back
  rec->ClearLog();
  v->PaintContent(v->ContentRect());
  auto sel = fillsIn(CellRect(v, 4, 1));
  ASSERT_FALSE(sel.empty());
  EXPECT_NE(sel[0].find(Hex(clHighlight)), std::string::npos) << sel[0];
  bool found = false;
  for (const TCanvasRecord& r : Texts(rec, "2"))
    if (Inside(r, CellRect(v, 4, 1))) {
      found = true;
      EXPECT_NE(r.Font.find(Hex(clHighlightText)), std::string::npos) << r.Font;
    }
  EXPECT_TRUE(found);
  v->Select(AllDay("x", EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 2)));
  rec->ClearLog();
  v->PaintContent(v->ContentRect());
  sel = fillsIn(CellRect(v, 4, 1));
  for (const std::string& s : sel) EXPECT_EQ(s.find(Hex(clHighlight)), std::string::npos) << s;
}

// An owner-drawn day cell loses its background and number, not its grid lines or the bars.
TEST_F(YearTest, OwnerDrawnCellKeepsGridAndBars) {
  TTestYear* v = View();
  AllDay("bar", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 8));
  v->SetAlternateCalendar(New<TArithCalendar>(Form));
  const int col = v->FirstColumns(2) + 5;  // 6 March
  v->OnDrawCell = [&](TObject*, TCanvas*, int C, int R, const TRect&, bool, bool& Drawn) {
    Drawn = C == col && R == 2;
  };
  auto* rec = Target(v);
  v->PaintContent(v->ContentRect());
  const TRect cell = CellRect(v, col, 2);
  for (const TCanvasRecord& r : rec->Find("DrawText")) {
    EXPECT_TRUE(r.Text == "bar" || !Inside(r, cell)) << r.ToString();
  }
  int strips = 0;
  for (const TCanvasRecord& r : rec->Find("FillRect"))
    if (Inside(r, cell) && (r.Args[2] - r.Args[0] == 1 || r.Args[3] - r.Args[1] == 1)) ++strips;
  EXPECT_EQ(strips, 2);
  EXPECT_FALSE(rec->Find("GradientFill").empty());
  EXPECT_EQ(Texts(rec, "bar").size(), 1u);
  // On paper the cell's texts go and its frame stays.
  auto* paper = Own(New<TRecordingCanvas>(1000, 800, 96));
  v->Print(paper, TRect{0, 0, 1000, 800}, clWhite, clSilver, clBlack, clBlack, 1, false, false);
  const TRect& pc = v->PrintContentRect();
  const int w = v->PrintColWidth(), h = v->PrintRowHeight();
  const TRect printed{pc.Left + col * w, pc.Top + 2 * h, pc.Left + (col + 1) * w, pc.Top + 3 * h};
  int frames = 0;
  for (const TCanvasRecord& r : paper->Find("Rectangle"))
    if (r.Args == std::vector<int>{printed.Left, printed.Top, printed.Right, printed.Bottom}) ++frames;
  EXPECT_EQ(frames, 1);
  for (const TCanvasRecord& r : paper->Find("DrawText")) {
    EXPECT_TRUE(r.Text == "bar" || !Inside(r, printed)) << r.ToString();
  }
}

// A handler that raises leaves the canvas at the full-size font.
TEST_F(YearTest, PaintContentRestoresOnFailure) {
  TTestYear* v = View();
  v->Font()->SetSize(10);
  v->OnDrawCell = [](TObject*, TCanvas*, int, int, const TRect&, bool, bool&) { throw Exception("cell failed"); };
  Target(v);
  EXPECT_THROW(v->PaintContent(v->ContentRect()), Exception);
  EXPECT_EQ(v->Canvas()->Font()->Size(), 10);
}

TEST_F(YearTest, BarFramesAndMoreMarker) {
  TTestYear* v = View(800, 300);
  auto* rec = Target(v);
  const TRect r{10, 10, 110, 30};
  auto strips = [&](bool Selected, bool Before, bool After) {
    rec->ClearLog();
    v->DrawItemBorder(rec, r, Selected, Before, After);
    std::vector<std::vector<int>> out;
    for (const TCanvasRecord& x : rec->Find("FillRect")) out.push_back(x.Args);
    return out;
  };
  EXPECT_EQ(strips(false, false, false),
            (std::vector<std::vector<int>>{{10, 10, 110, 11}, {10, 29, 110, 30}, {10, 10, 11, 30}, {109, 10, 110, 30}}));
  EXPECT_EQ(strips(true, true, false),
            (std::vector<std::vector<int>>{{10, 10, 110, 12}, {10, 28, 110, 30}, {108, 10, 110, 30}}));
  // Rows too low for the lanes show the more-items marker at the bottom left of the bar's
  // first day instead of the bars; on paper the bars are missing.
  for (int i = 0; i < 3; ++i) AllDay("x" + std::to_string(i), EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 6));
  ASSERT_LT(v->RowHeights(2), v->DayNumberHeight() + v->CharHeight() + 4);
  rec->ClearLog();
  v->PaintContent(v->ContentRect());
  EXPECT_TRUE(Texts(rec, "x0").empty());
  const int left = v->Columns()->Items(v->FirstColumns(2) + 4)->Left();
  const int bottom = v->ContentRect().Top + v->RowTops(2) + v->RowHeights(2);
  int markers = 0;
  for (const TCanvasRecord& d : rec->Find("Draw"))
    if (d.Args == std::vector<int>{left, bottom - 9}) ++markers;
  EXPECT_EQ(markers, 3);
  EXPECT_NE(v->FindItemAtPos(left + 5, bottom - 2), nullptr);  // still found inside the row
  v->PrintFont()->SetSize(30);
  auto* paper = Own(New<TRecordingCanvas>(1000, 300, 96));
  v->Print(paper, TRect{0, 0, 1000, 300}, clWhite, clSilver, clBlack, clBlack, 1, false, false);
  EXPECT_TRUE(Texts(paper, "x0").empty());
}

TEST_F(YearTest, ScalePrintFont) {
  TTestYear* v = View();
  auto* rec = Own(New<TRecordingCanvas>(1000, 1000, 96));
  v->PrintFont()->SetSize(40);
  v->ScalePrintFont(rec, TRect{0, 0, 800, 1000});
  rec->Font()->Assign(v->PrintFont());
  EXPECT_LE(rec->TextHeight("0"), 33);
  v->PrintFont()->SetSize(v->PrintFont()->Size() + 1);
  rec->Font()->Assign(v->PrintFont());
  EXPECT_GT(rec->TextHeight("0"), 33);
  // A page too low for any size stops at one point.
  v->ScalePrintFont(rec, TRect{0, 0, 800, 10});
  EXPECT_EQ(v->PrintFont()->Size(), 1);
}

TEST_F(YearTest, PrintedBars) {
  TTestYear* v = View();
  TGVPlanItem* item = AllDay("across", EncodeDate(2024, 1, 30), EncodeDate(2024, 2, 3));
  auto* rec = Own(New<TRecordingCanvas>(1000, 800, 96));
  v->Print(rec, TRect{0, 0, 1000, 800}, clWhite, clSilver, clBlack, clBlack, 1, false, false);
  EXPECT_EQ(Texts(rec, "across").size(), 2u);
  TRect jan, feb;
  bool b1 = false, a1 = false, b2 = false, a2 = false;
  v->GetItemPrintRect(item, 0, 0, jan, b1, a1);
  v->GetItemPrintRect(item, 0, 1, feb, b2, a2);
  EXPECT_TRUE(a1 && !b1 && b2 && !a2);
  const TRect& pc = v->PrintContentRect();
  // Open at the continued ends: no margin there.
  EXPECT_EQ(jan.Right, pc.Left + 31 * v->PrintColWidth());
  EXPECT_EQ(feb.Left, pc.Left + 3 * v->PrintColWidth());
  EXPECT_EQ(jan.Left, pc.Left + 29 * v->PrintColWidth() + 2 * v->PrintMargin());
}

// A hot bar glows over its whole height; hot and selected, inside its two-pixel frame.
TEST_F(YearTest, HotBarsGlow) {
  TTestYear* v = View();
  TGVPlanItem* item = AllDay("a", EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 8));
  TRect bar;
  bool x = false, y = false;
  v->GetItemRect(item, 0, 2, bar, x, y);
  const int glow = gv::Drawing().Glow->Height();
  ASSERT_LE(glow, bar.Height() - 4);
  auto glows = [&] {
    auto* rec = Target(v);
    v->PaintContent(v->ContentRect());
    std::vector<std::vector<int>> out;
    for (const TCanvasRecord& r : rec->Find("StretchDraw")) out.push_back(r.Args);
    return out;
  };
  EXPECT_TRUE(glows().empty());
  v->SetHotItem(item);
  EXPECT_EQ(glows(), (std::vector<std::vector<int>>{{bar.Left, bar.Bottom - glow, bar.Right, bar.Bottom}}));
  v->Select(item);
  EXPECT_EQ(glows(), (std::vector<std::vector<int>>{{bar.Left, bar.Bottom - 2 - glow, bar.Right, bar.Bottom - 2}}));
}

}  // namespace gvtest
