// Painting and printing of the month planner: bars in lanes, more-items markers, item texts,
// header and bar names, the print font fitting, and a rendered picture checked by its pixels.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "MonthFixture.h"

namespace gvtest {
namespace {

std::string Hex(uint32_t Value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", Value);
  return buf;
}

// The recorded DrawText calls whose text is Text.
int TextCalls(TRecordingCanvas* C, const std::string& Text) {
  int n = 0;
  for (const std::string& l : C->Log())
    if (l.rfind("DrawText(", 0) == 0 && l.find("\"" + Text + "\"") != std::string::npos) ++n;
  return n;
}

TEST_F(MonthTest, BarsThatReachTheRowBottomBecomeMarkers) {
  TMonthView* v = View(2021, 8, wsMonday);
  const int ch = v->CharHeight();
  SetRowHeightTo(v, ch + (ch + 4) + ch + 2);
  // Equal extents: the titles in descending order take lanes 0, 1 and 2.
  TGVPlanItem* items[] = {Add("c", D(8, 3), D(8, 5), true, "", clRed), Add("b", D(8, 3), D(8, 5), true),
                          Add("a", D(8, 3), D(8, 5), true)};
  ASSERT_EQ(v->FindDisplayItem(items[0], 1, 1)->Lane(), 0);
  TRecordingCanvas* rec = Recorder();
  v->Onto(rec);
  v->PaintContent(v->ContentRect());
  EXPECT_EQ(TextCalls(rec, "c"), 1);
  EXPECT_EQ(TextCalls(rec, "b"), 0);
  EXPECT_EQ(TextCalls(rec, "a"), 0);
  // One marker per item left out, at the row's bottom-left corner of the bar's extent.
  const int left = v->Columns()->Items(1)->Left() + 3;
  const int bottom = v->ContentRect().Top + v->RowTops(1) + v->RowHeights(1);
  EXPECT_EQ(Lines(rec, "Draw(" + std::to_string(left) + "," + std::to_string(bottom - 9) + ")").size(), 2u);
  // The framed multi-day bar in the item's colour.
  const auto frames = Lines(rec, "Rectangle(" + std::to_string(left) + ",");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(frames[0].find("bsSolid,$000000FF"), std::string::npos) << frames[0];
  // Day numbers: the previous month's 26th top-left, the next month's 1st after the 31st.
  EXPECT_EQ(TextCalls(rec, "26"), 2);  // 26 July and 26 August
  EXPECT_EQ(TextCalls(rec, "31"), 2);  // 31 July and 31 August
}

// The selected cells' day numbers are highlighted while the focused view has no selected item;
// an owner-drawing handler gets the control's canvas.
TEST_F(MonthTest, SelectedDayNumbersAndOwnerDrawing) {
  TMonthView* v = View(2021, 8, wsMonday);
  TGVPlanItem* item = Add("item", D(8, 10), D(8, 11), true);
  v->SetFocus();
  v->SetSelection(TRect{2, 1, 3, 1});
  const TGVPlannerColumn* c = v->Columns()->Items(2);
  const int top = v->ContentRect().Top + v->RowTops(1);
  const std::string number = "FillRect(" + std::to_string(c->Left() + 2) + "," + std::to_string(top + 1) + "," +
                             std::to_string(c->Right() - 2) + "," + std::to_string(top + 1 + v->CharHeight()) + ")";
  std::vector<TCanvas*> canvases;
  v->OnDrawItem = [&](TObject*, TGVPlanItem*, TCanvas* C, const TRect&, bool, bool, bool, bool, const TRect&,
                      bool& Drawn) {
    canvases.push_back(C);
    Drawn = false;  // the view draws the bar after all
  };
  for (bool itemSelected : {false, true}) {
    SCOPED_TRACE(itemSelected);
    if (itemSelected) v->SelectedItemList()->Add(item);
    TRecordingCanvas* rec = Recorder();
    v->Onto(rec);
    v->PaintContent(v->ContentRect());
    const auto fills = Lines(rec, number);
    ASSERT_EQ(fills.size(), itemSelected ? 0u : 1u);
    if (!itemSelected) {
      EXPECT_NE(fills[0].find(Hex(clHighlight)), std::string::npos) << fills[0];
    }
    EXPECT_EQ(TextCalls(rec, "item"), 1);
  }
  ASSERT_EQ(canvases.size(), 2u);
  EXPECT_EQ(canvases[0], v->Canvas());
}

TEST_F(MonthTest, TimePrefixNeedsMoreThanNineCharacters) {
  // Text width of a timed single-day bar: column - 6 (insets) - 1 - 2 (inner inset).
  struct Case {
    int Width;
    const char* Text;
  };
  const Case cases[] = {{7 * 63, "timed"}, {7 * 64, "09:00 timed"}};
  Add("timed", D(8, 10, 9), D(8, 10, 10));
  Add("allday", D(8, 11), D(8, 12), true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    TMonthView* v = View(2021, 8, wsMonday, c.Width);
    ASSERT_EQ(v->Columns()->Items(1)->Right() - v->Columns()->Items(1)->Left(), c.Width / 7);
    TRecordingCanvas* rec = Recorder();
    v->Onto(rec);
    v->PaintContent(v->ContentRect());
    EXPECT_EQ(TextCalls(rec, c.Text), 1);
    EXPECT_EQ(TextCalls(rec, "allday"), 1);
    v->Free();
  }
}

TEST_F(MonthTest, HeaderNamesShortWhenNarrow) {
  struct Case {
    int Width;
    const char* Day;
  };
  // Width div (7 columns x 6 pixels) of 10 or less gives the short names.
  for (const Case& c : {Case{420, "Mon"}, Case{462, "Monday"}}) {
    SCOPED_TRACE(c.Width);
    TMonthView* v = View(2021, 8, wsMonday, c.Width);
    TRecordingCanvas* rec = Recorder();
    v->Onto(rec);
    v->PaintHeader(v->HeaderRect());
    EXPECT_EQ(TextCalls(rec, c.Day), 1);
    v->Free();
  }
  TMonthView* v = View(2021, 8, wsSunday, 707);
  for (const char* n : {"Anna", "Bob"}) v->Resources()->Add()->SetName(n);
  TRecordingCanvas* rec = Recorder();
  v->Onto(rec);
  v->PaintHeader(v->HeaderRect());
  EXPECT_EQ(TextCalls(rec, "Anna"), 1);
  EXPECT_EQ(TextCalls(rec, "Bob"), 1);
  EXPECT_EQ(TextCalls(rec, "Sun"), 2);  // 14 columns of 50 pixels: short names
}

TEST_F(MonthTest, BarShowsRotatedResourceNames) {
  TMonthView* v = View(2021, 8, wsMonday);
  v->SetGroupBy(grDate);
  for (const char* n : {"Anna", "Bob"}) v->Resources()->Add()->SetName(n);
  ASSERT_GT(v->BarRect().Width(), 0);
  TRecordingCanvas* rec = Recorder();
  v->Onto(rec);
  v->PaintBar(v->BarRect());
  const auto names = Lines(rec, "ExtTextOut(");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0].find("\"Anna\""), std::string::npos);
  EXPECT_NE(names[0].find("esc=900"), std::string::npos) << names[0];
  EXPECT_NE(names[1].find("\"Bob\""), std::string::npos);
  const int mid = v->BarRect().Top + v->RowTops(6) + (v->RowTops(11) + v->RowHeights(11) - v->RowTops(6)) / 2;
  EXPECT_NE(names[1].find("," + std::to_string(mid) + ","), std::string::npos) << names[1];
  size_t bottoms = 0;
  for (const std::string& l : Lines(rec, "DrawEdge("))
    if (l.find(",$00000008)") != std::string::npos) ++bottoms;
  EXPECT_EQ(bottoms, 1u);  // between the groups only
}

TEST_F(MonthTest, PrintFontFitsTheLanesOfEveryResource) {
  // The same three lanes on the first or on the second resource need the same font.
  int sizes[2] = {};
  for (int onSecond = 0; onSecond < 2; ++onSecond) {
    TMonthView* v = View(2021, 8, wsMonday);
    for (const char* n : {"A", "B"}) v->Resources()->Add()->SetName(n);
    const char* res = onSecond ? "B" : "A";
    for (int i = 0; i < 3; ++i) Add("x" + std::to_string(i), D(8, 3), D(8, 4), true, res);
    v->PrintFont()->SetSize(20);
    TRecordingCanvas* rec = Recorder();
    v->ScalePrintFont(rec, TRect{0, 0, 600, 400});
    sizes[onSecond] = v->PrintFont()->Size();
    // A tiny page stops at one point.
    v->ScalePrintFont(rec, TRect{0, 0, 10, 10});
    EXPECT_EQ(v->PrintFont()->Size(), 1);
    v->Free();
    Source->Clear();
  }
  EXPECT_LT(sizes[0], 20);
  EXPECT_EQ(sizes[0], sizes[1]);
}

TEST_F(MonthTest, PrintShowsFittingBarsAndTimes) {
  TMonthView* v = View(2021, 8, wsMonday);
  Add("week", D(8, 5), D(8, 12), true);
  Add("timed", D(8, 18, 9), D(8, 18, 10));
  TRecordingCanvas* rec = Recorder(1200, 900);
  v->Print(rec, TRect{0, 0, 1200, 900}, clWhite, clBtnFace, clBlack, clBlack, 1, false, false);
  EXPECT_EQ(TextCalls(rec, "week"), 2);  // one bar per week row
  EXPECT_EQ(TextCalls(rec, "09:00 timed"), 1);
  EXPECT_EQ(TextCalls(rec, "Monday"), 1);
  // An owner-drawing handler gets the print canvas.
  std::vector<TCanvas*> canvases;
  v->OnDrawItem = [&](TObject*, TGVPlanItem*, TCanvas* C, const TRect&, bool, bool, bool, bool, const TRect&,
                      bool& Drawn) {
    canvases.push_back(C);
    Drawn = true;
  };
  rec->ClearLog();
  v->Print(rec, TRect{0, 0, 1200, 900}, clWhite, clBtnFace, clBlack, clBlack, 1, false, false);
  ASSERT_EQ(canvases.size(), 3u);
  EXPECT_EQ(canvases[0], rec);
  EXPECT_EQ(TextCalls(rec, "week"), 0);
}

TEST_F(MonthTest, RenderedMonthPicture) {
  TMonthView* v = View(2021, 8, wsMonday, 707, 420);
  SetRowHeightTo(v, 60);  // lane 1 fits, lane 2 does not
  Add("red", D(8, 3), D(8, 6), true, "", clRed);
  Add("blue", D(8, 4), D(8, 5), true, "", clBlue);
  Add("another", D(8, 4), D(8, 5), true, "", clLime);
  auto* raster = Own(New<TRasterCanvas>(v->Width(), v->Height()));
  v->PaintOn(raster->Handle());
  const char* dir = std::getenv("GV_BINARY_DIR");
  raster->SaveToPng((dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / "month-picture.png");

  const TRect& content = v->ContentRect();
  const int rowTop = content.Top + v->RowTops(1), rowBottom = rowTop + v->RowHeights(1);
  const int gridX = v->Columns()->Items(0)->Right() - 1;
  EXPECT_EQ(raster->Pixel(gridX, rowTop + 5), 0x808080u);
  EXPECT_EQ(raster->Pixel(v->Columns()->Items(3)->Left() + 10, rowBottom - 1), 0x808080u);
  // The red bar over lane 0 (COLORREF $00BBGGRR), the blue one in lane 1 beside it.
  TRect red, blue;
  bool eb = false, ea = false;
  v->GetItemRect(Source->Items(0), 0, 1, red, eb, ea);
  EXPECT_EQ(raster->Pixel(red.Left + 2, red.Top + 2), 0x0000FFu);
  v->GetItemRect(Source->Items(1), 0, 1, blue, eb, ea);
  ASSERT_LT(blue.Bottom, rowBottom);
  EXPECT_EQ(raster->Pixel(blue.Left + 2, blue.Top + 2), 0xFF0000u);
  // The third lane is a marker at the bottom-left of its day, on the cell's background.
  const int mx = v->Columns()->Items(2)->Left() + 3, my = rowBottom - 9;
  const COLORREF background = raster->Pixel(v->Columns()->Items(2)->Left() + 40, rowBottom - 4);
  bool marked = false;
  for (int x = mx; x < mx + 15; ++x)
    for (int y = my; y < rowBottom - 1; ++y) marked = marked || raster->Pixel(x, y) != background;
  EXPECT_TRUE(marked);
  for (int x = mx; x < mx + 15; ++x) EXPECT_NE(raster->Pixel(x, my + 4), 0x00FF00u);
}

}  // namespace
}  // namespace gvtest
