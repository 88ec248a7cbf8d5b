// The day planner painted and printed: ruler texts in both clock formats, header formats by
// width, items on the grid, the busy strip and pages on paper, fitting and its errors.
#include <algorithm>
#include <cstdio>

#include "DayFixture.h"

namespace gvtest {
namespace {

class DayPaintTest : public DayTest {
protected:
  // The texts of the DrawText records, in order.
  static std::vector<std::string> Texts(TRecordingCanvas* C) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(C, "DrawText(")) {
      const auto a = l.find('"'), b = l.find('"', a + 1);
      out.push_back(l.substr(a + 1, b - a - 1));
    }
    return out;
  }
  // The ruler's texts of the view's bar.
  static std::vector<std::string> BarTexts(TDayView* V, TRecordingCanvas* C) {
    C->ClearLog();
    V->Onto(C);
    V->PaintBar(V->BarRect());
    V->Onto(nullptr);
    return Texts(C);
  }
  static bool Has(const std::vector<std::string>& Texts, const std::string& Text) {
    return std::find(Texts.begin(), Texts.end(), Text) != Texts.end();
  }
  TRasterCanvas* Painted(TDayView* V) {
    auto* c = Own(New<TRasterCanvas>(V->Width(), V->Height()));
    V->PaintOn(c);
    return c;
  }
};

TEST_F(DayPaintTest, RulerTextsInBothClockFormats) {
  TDayView* v = View(400, 400);
  TRecordingCanvas* rec = Recorder();
  v->SetClockFormat(cf24Hours);
  v->SetTopRow(16);
  std::vector<std::string> t = BarTexts(v, rec);
  // Row labels from row 16 on, then the doubled hour labels that meet the bar.
  ASSERT_GT(t.size(), 32u);
  EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 4), (std::vector<std::string>{"00", "30", "00", "30"}));
  EXPECT_EQ(t[32], "08");
  EXPECT_EQ(t[33], "09");
  // A long separator under the last row of each hour, a short one under the others.
  const auto lines = Lines(rec, "LineTo(");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0], lines[1]);

  v->SetClockFormat(cf12Hours);
  v->SetTopRow(15);
  t = BarTexts(v, rec);
  EXPECT_EQ(t[0], "am");  // 7:30, the first row shown
  EXPECT_EQ(t[1], "00");
  EXPECT_EQ(t[9], "pm");  // 12:00
  // The hour labels after the 33 row labels read 7 or 8, ... 11, 12, 1.
  ASSERT_GT(t.size(), 33u + 6u);
  const auto eleven = std::find(t.begin() + 33, t.end(), "11");
  ASSERT_NE(eleven, t.end());
  EXPECT_TRUE(t[33] == "7" || t[33] == "8") << t[33];
  EXPECT_EQ(*(eleven + 1), "12");
  EXPECT_EQ(*(eleven + 2), "1");

  v->SetHeight(250);
  v->SetTimeScale(ts1Hour);
  v->SetTopRow(8);
  ASSERT_EQ(v->TopRow(), 8);
  t = BarTexts(v, rec);
  ASSERT_EQ(t.size(), 16u);  // rows 8 to 23, no doubled labels
  EXPECT_EQ(t[0], "8 am");
  EXPECT_EQ(t[1], "9:00");
  EXPECT_EQ(t[4], "12 pm");
  EXPECT_EQ(t[5], "1:00");
  v->SetClockFormat(cf24Hours);
  t = BarTexts(v, rec);
  EXPECT_EQ(t[0], "08:00");
  EXPECT_EQ(t[5], "13:00");

  // Working hours only from 8:30: the first row reads 30.
  v->SetTimeScale(ts30Minutes);
  v->SetActiveDayStart(8.5 * OneHour);
  v->SetShowActiveTimeOnly(true);
  t = BarTexts(v, rec);
  EXPECT_EQ(t[0], "30");
}

TEST_F(DayPaintTest, HeaderDateFormatsByWidth) {
  TDayView* v = View(400, 300);
  TRecordingCanvas* rec = Recorder();
  const int cw = v->CharWidth();
  struct Case {
    int Chars;
    const char* Text;
  } cases[] = {{37, "Monday 04 March"}, {36, "Mon 04 March"}, {25, "Mon 04 March"}, {24, "Mon 4"}, {8, "Mon 4"},
               {7, "4"}};
  v->Onto(rec);
  for (const Case& c : cases) {
    rec->ClearLog();
    v->PaintHeader(TRect{v->HeaderRect().Left, v->HeaderRect().Top, v->HeaderRect().Left + c.Chars * cw,
                         v->HeaderRect().Bottom});
    EXPECT_TRUE(Has(Texts(rec), c.Text)) << c.Chars;
  }
  // grDate with one resource over three days: a date over each day, the name in each column.
  AddResources(v, {"Anna"});
  v->SetGroupBy(grDate);
  v->SetDayCount(3);
  rec->ClearLog();
  v->PaintHeader(v->HeaderRect());
  v->Onto(nullptr);
  const std::vector<std::string> t = Texts(rec);
  EXPECT_EQ(std::count(t.begin(), t.end(), "Anna"), 3);
  // The caption width counts one resource per day: the long format.
  EXPECT_TRUE(Has(t, "Monday 04 March"));
  EXPECT_TRUE(Has(t, "Wednesday 06 March"));
}

TEST_F(DayPaintTest, ItemsOnTheGridAndOwnerDrawing) {
  TDayView* v = View(300, 500);
  v->SetTopRow(16);
  TGVPlanItem* item = AddH("Review", 9, 11);
  item->SetColor(0x0000FF);
  TRect r;
  bool before = false, after = false;
  v->GetItemRect(item, 0, 0, r, before, after);
  const int bodyX = r.Left + 10, bodyY = r.Top + 2;
  // The body's gradient starts at the item's colour.
  auto reddish = [](COLORREF P) { return (P & 0xFF) == 0xFF && ((P >> 8) & 0xFF) < 0x40; };
  EXPECT_TRUE(reddish(Painted(v)->Pixel(bodyX, bodyY)));
  // Selected: a 2-pixel highlight frame.
  v->Select(item);
  TRasterCanvas* sel = Painted(v);
  const COLORREF hl = ColorToRGB(clHighlight);
  EXPECT_EQ(sel->Pixel(r.Left + 20, r.Top), hl);
  EXPECT_EQ(sel->Pixel(r.Left + 20, r.Top + 1), hl);
  // A handler that leaves Drawn True draws instead; its arguments are the item's.
  TRect seen;
  bool seenSelected = false;
  v->OnDrawItem = [&](TObject*, TGVPlanItem* I, TCanvas*, const TRect& R, bool, bool, bool S, bool, const TRect& Clip,
                      bool&) {
    if (I == item) seen = R, seenSelected = S;
    EXPECT_EQ(Clip, v->ContentRect());
  };
  EXPECT_FALSE(reddish(Painted(v)->Pixel(bodyX, bodyY)));
  EXPECT_EQ(seen, r);
  EXPECT_TRUE(seenSelected);
  v->OnDrawItem = [&](TObject*, TGVPlanItem*, TCanvas*, const TRect&, bool, bool, bool, bool, const TRect&,
                      bool& Drawn) { Drawn = false; };
  EXPECT_TRUE(reddish(Painted(v)->Pixel(bodyX, bodyY)));
  // A few pixels of resizing keep the buffer.
  TBitmap* buffer = v->PaintBuffer();
  const int client = v->ClientWidth();
  EXPECT_EQ(buffer->Width(), client + 32);
  v->SetWidth(v->Width() + 5);
  Painted(v);
  EXPECT_EQ(v->PaintBuffer(), buffer);
  EXPECT_EQ(buffer->Width(), client + 32);
}

TEST_F(DayPaintTest, BusyStripOnPaperAndPages) {
  TDayView* v = View(400, 300);
  for (auto [dpi, width] : {std::pair{600, 30}, std::pair{72, 5}, std::pair{96, 5}, std::pair{300, 15}}) {
    v->InitPrintSettings(Recorder(100, 100, dpi), TRect{0, 0, 4000, 6000}, false);
    EXPECT_EQ(v->PrintBusyWidth(), width) << dpi;
  }
  // 48 rows with room for 20 a page: 3 pages, page 2 from 10:00.
  v->SetClockFormat(cf24Hours);
  TRecordingCanvas* rec = Recorder(2000, 3000, 300);
  const TRect big{0, 0, 2000, 100000};
  v->InitPrintSettings(rec, big, false);
  const int prh = v->PrintRowHeight(), top = v->PrintContentRect().Top;
  const TRect page{0, 0, 2000, top + 20 * prh + prh - 1};
  EXPECT_EQ(v->GetPrintPages(rec, page), 3);
  TGVPlanItem* item = AddH("Talk", 10, 11);
  rec->ClearLog();
  v->Print(rec, page, clWhite, clSilver, clBlack, clBlack, 2, false, false);
  // The item starts at the top of page 2's grid, its busy strip at the column's leading edge.
  const std::string talk = Lines(rec, "\"Talk\"").at(0);
  EXPECT_NE(talk.find("DrawText("), std::string::npos);
  const int left = v->PrintContentRect().Left;
  EXPECT_FALSE(Lines(rec, "Rectangle(" + std::to_string(left) + "," + std::to_string(top) + "," +
                              std::to_string(left + v->PrintBusyWidth()) + ",")
                   .empty());
  (void)item;
  // The first doubled hour label on page 2 is 10.
  std::vector<std::string> t = Texts(rec);
  auto it = std::find_if(t.begin(), t.end(), [](const std::string& s) { return s != "00" && s != "30" && s.size() == 2; });
  ASSERT_NE(it, t.end());
  EXPECT_EQ(*it, "10");
  // All-day items print on page 1 only.
  Add("Holiday", 0, 1, true);
  rec->ClearLog();
  v->Print(rec, page, clWhite, clSilver, clBlack, clBlack, 2, false, false);
  EXPECT_TRUE(Lines(rec, "\"Holiday\"").empty());
  rec->ClearLog();
  v->Print(rec, page, clWhite, clSilver, clBlack, clBlack, 1, false, false);
  EXPECT_FALSE(Lines(rec, "\"Holiday\"").empty());
}

// The last page ends with the last row: no cell, line or fill of the grid or the bar below it.
TEST_F(DayPaintTest, TheLastPageEndsWithTheLastRow) {
  TDayView* v = View(400, 300);
  TRecordingCanvas* rec = Recorder(2000, 3000, 300);
  v->InitPrintSettings(rec, TRect{0, 0, 2000, 100000}, false);
  const int prh = v->PrintRowHeight(), top = v->PrintContentRect().Top;
  // 20 rows a page: page 3 holds rows 40 to 47.
  const TRect page{0, 0, 2000, top + 20 * prh + prh - 1};
  std::vector<int> rows;
  v->OnDrawCell = [&rows](TObject*, TCanvas*, int, int ARow, const TRect&, bool, bool&) {
    rows.push_back(ARow);
  };
  rec->ClearLog();
  v->Print(rec, page, clWhite, clSilver, clBlack, clBlack, 3, false, false);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(*std::min_element(rows.begin(), rows.end()), 40);
  EXPECT_EQ(*std::max_element(rows.begin(), rows.end()), 47);
  const int last = top + 8 * prh, footer = v->PrintFooterRect().Top;
  for (const std::string& l : rec->Log()) {
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(l.c_str(), "FillRect(%d,%d,%d,%d)", &a, &b, &c, &d) == 4 ||
        std::sscanf(l.c_str(), "Rectangle(%d,%d,%d,%d)", &a, &b, &c, &d) == 4) {
      if (b < footer) {
        EXPECT_LE(d, last) << l;
      }
    } else if (std::sscanf(l.c_str(), "LineTo(%d,%d)", &a, &b) == 2 ||
               std::sscanf(l.c_str(), "MoveTo(%d,%d)", &a, &b) == 2) {
      EXPECT_LE(b, last) << l;
    }
  }
  // A full page still runs to the bottom of its content area.
  rec->ClearLog();
  v->Print(rec, page, clWhite, clSilver, clBlack, clBlack, 2, false, false);
  EXPECT_FALSE(Lines(rec, "Rectangle(" + std::to_string(v->PrintContentRect().Left) + "," +
                              std::to_string(top) + "," + std::to_string(v->PrintContentRect().Right) + "," +
                              std::to_string(v->PrintContentRect().Bottom) + ")")
                   .empty());
}

TEST_F(DayPaintTest, FittingAndPagesTooSmall) {
  TDayView* v = View(400, 300);
  TRecordingCanvas* rec = Recorder(2000, 3000, 300);
  const int size = v->PrintFont()->Size();
  // Fitted to one page: every row on it, and the font is given back.
  const TRect page{0, 0, 2000, 1500};
  v->Print(rec, page, clWhite, clSilver, clBlack, clBlack, 1, false, true);
  EXPECT_LE(v->PrintContentRect().Top + 48 * v->PrintRowHeight(), page.Bottom);
  EXPECT_EQ(v->PrintFont()->Size(), size);
  // Too low for a single row: a clear error, no endless shrinking, the font kept.
  const TRect tiny{0, 0, 2000, 20};
  EXPECT_EQ(Raised([&] { v->GetPrintPages(rec, tiny); }), "An invalid printing area has been specified");
  EXPECT_EQ(Raised([&] { v->Print(rec, tiny, clWhite, clSilver, clBlack, clBlack, 1, false, true); }),
            "An invalid printing area has been specified");
  EXPECT_EQ(v->PrintFont()->Size(), size);
  // ScalePrintFont lays out for this canvas before deciding, and stops at one point.
  v->PrintFont()->SetSize(3);
  v->ScalePrintFont(rec, TRect{0, 0, 2000, 100000});
  EXPECT_EQ(v->PrintFont()->Size(), 3);
  EXPECT_LE(v->PrintFooterRect().Bottom, 100000);
  v->PrintFont()->SetSize(size);
}

}  // namespace
}  // namespace gvtest
