// The timeline's painting and printing: header labels and date bands, rows, bars, markers,
// and the printed rows and bars.
#include <algorithm>
#include <cstdio>

#include "GVConsts.h"
#include "TimelineFixture.h"

namespace gvtest {
namespace {

std::vector<std::string> Texts(TRecordingCanvas* C) {
  std::vector<std::string> out;
  for (const TCanvasRecord& r : C->Find("DrawText")) out.push_back(r.Text);
  return out;
}
bool Has(const std::vector<std::string>& V, const std::string& S) { return std::find(V.begin(), V.end(), S) != V.end(); }

// The records of C that reach outside Area: the rectangle of a rectangle call, the points of
// a point call (a line from its start to its end).
std::vector<std::string> Outside(TRecordingCanvas* C, const TRect& Area) {
  auto in = [&](int X, int Y) { return X >= Area.Left && X <= Area.Right && Y >= Area.Top && Y <= Area.Bottom; };
  std::vector<std::string> out;
  for (const TCanvasRecord& r : C->Records()) {
    const std::vector<int>& a = r.Args;
    bool inside = true;
    if (r.Op == "FillRect" || r.Op == "FrameRect" || r.Op == "Rectangle" || r.Op == "DrawText" ||
        r.Op == "DrawEdge" || r.Op == "GradientFill" || r.Op == "StretchDraw" || r.Op == "TextRect") {
      inside = in(a[0], a[1]) && in(a[2], a[3]);
    } else if (r.Op == "MoveTo" || r.Op == "TextOut" || r.Op == "Draw" || r.Op == "SetPixel") {
      inside = in(a[0], a[1]);
    } else if (r.Op == "LineTo") {
      int x0 = 0, y0 = 0;
      inside = in(a[0], a[1]) && std::sscanf(r.Extra.c_str(), "from=%d,%d", &x0, &y0) == 2 && in(x0, y0);
    } else if (r.Op == "Polyline" || r.Op == "Polygon") {
      for (std::size_t i = 0; i + 1 < a.size(); i += 2) inside = inside && in(a[i], a[i + 1]);
    } else if (r.Op == "ExtTextOut" || r.Op == "ImageList.Draw" || r.Op == "AlphaBlend" ||
               r.Op == "ImageList_DrawEx") {
      inside = false;  // not expected on paper
    }
    if (!inside) out.push_back(r.ToString());
  }
  return out;
}

TEST_F(TimelineTest, LabelStepFollowsTheTextWidthAndTheSpan) {
  TTimelineView* v = View();
  TRecordingCanvas* c = Recorder();
  c->Font()->Assign(v->Font());
  const int w = c->TextWidth("00:00"), wd = c->TextWidth("00");
  struct Case {
    TGVColumnTimeSpan Span;
    int W, Want;
  } cases[] = {
      {ct30Minutes, (w + 4) / 2 + 1, 2},   // (w + 4) div W + 1 = 2
      {ct30Minutes, w + 100, 2},           // 1, raised for half hours
      {ct1Minute, w + 100, 2},             // 1, raised for minutes
      {ctHour, w + 100, 1},                // 1 stays
      {ctHour, (w + 4) / 3 + 1, 4},        // 3, odd: raised to 4
      {ctDay, (wd + 4) / 3 + 1, 3},        // days stay odd
      {ct30Minutes, 0, 1},                 // no width: every column
      {ctHour, -5, 1},
  };
  for (const Case& k : cases) {
    v->SetColTimeSpan(k.Span);
    EXPECT_EQ(v->LabelStep(c, k.W, 4), k.Want) << k.Span << " W " << k.W;
  }
}

TEST_F(TimelineTest, TimeLabelsFollowTheClockFormat) {
  TTimelineView* v = View();
  v->SetColTimeSpan(ctHour);
  v->SetStartTime(At(9));
  v->SetClockFormat(cf24Hours);
  EXPECT_EQ(v->TimeLabel(0), "09:00");
  EXPECT_EQ(v->TimeLabel(5), "14:00");
  v->SetClockFormat(cf12Hours);
  struct Case {
    int Col;
    const char* Want;
  } hours[] = {{0, "09:00 am"}, {1, "10:00"}, {3, "12:00 pm"}, {4, "01:00"}, {15, "12:00 am"}};
  for (const Case& c : hours) EXPECT_EQ(v->TimeLabel(c.Col), c.Want) << c.Col;
  v->SetColTimeSpan(ct1Minute);
  v->SetStartTime(At(11 + 58.0 / 60));
  EXPECT_EQ(v->TimeLabel(0), "11:58");
  EXPECT_EQ(v->TimeLabel(2), "12:00 pm");
  EXPECT_EQ(v->TimeLabel(4), "12:02");
  v->SetColTimeSpan(ctDay);
  EXPECT_EQ(v->TimeLabel(1), "05");
}

TEST_F(TimelineTest, DateBandsEndAtMidnightOrAtTheMonthsEnd) {
  TTimelineView* v = View();
  v->SetColTimeSpan(ctDay);
  v->SetStartTime(EncodeDate(2024, 3, 20));
  std::string text;
  EXPECT_EQ(v->DateBand(0, text), 12);
  EXPECT_EQ(text, FormatDateTime("mmmm yyyy", EncodeDate(2024, 3, 20)));
  EXPECT_EQ(v->DateBand(12, text), 30);
  EXPECT_EQ(v->DateBand(42, text), 31);
  v->SetColTimeSpan(ct1Minute);
  v->SetColCount(60);
  v->SetStartTime(At(23 + 50.0 / 60));
  EXPECT_EQ(v->DateBand(0, text), 10);
  EXPECT_EQ(text, FormatDateTime("dddddd", At(23)));
  v->SetColTimeSpan(ct30Minutes);
  v->SetStartTime(At(9));
  EXPECT_EQ(v->DateBand(0, text), 30);
}

TEST_F(TimelineTest, HeaderShowsHourLabelsAndTheDates) {
  TTimelineView* v = View();
  v->SetClockFormat(cf24Hours);
  TRecordingCanvas* c = Recorder();
  v->PaintOn(c);
  const std::vector<std::string> t = Texts(c);
  EXPECT_TRUE(Has(t, "09:00"));
  EXPECT_TRUE(Has(t, "10:00"));
  EXPECT_TRUE(Has(t, FormatDateTime("dddddd", At(9))));
  EXPECT_TRUE(Has(t, FormatDateTime("dddddd", At(0, 1))));
  EXPECT_FALSE(Has(t, "09:30"));
}

// A first date band narrower than its text leaves its date out; the next date shows whole.
TEST_F(TimelineTest, FirstDateBandNarrowerThanItsTextLeavesItOut) {
  TTimelineView* v = View();
  v->SetColTimeSpan(ct1Minute);
  v->SetColCount(60);
  v->SetStartTime(At(23 + 59.0 / 60));
  TRecordingCanvas* c = Recorder();
  v->PaintOn(c);
  const std::string first = FormatDateTime("dddddd", At(23)), second = FormatDateTime("dddddd", At(0, 1));
  int seen = 0;
  for (const TCanvasRecord& r : c->Find("DrawText")) {
    EXPECT_NE(r.Text, first);
    if (r.Text == second) {
      ++seen;
      EXPECT_EQ(r.Flags & DT_RIGHT, 0u);
    }
  }
  EXPECT_EQ(seen, 1);
}

// On screen, scrolled anywhere, each date stands whole inside the visible header and its own
// band, so apart from its neighbours, or is left out.
TEST_F(TimelineTest, ScreenDatesFitTheHeaderAndTheirBandsOrAreLeftOut) {
  struct Case {
    TGVColumnTimeSpan Span;
    int Cols;
    TDateTime Start;
  } cases[] = {
      {ctHour, 48, At(13)},   {ct30Minutes, 48, At(21)},           {ct30Minutes, 48, At(3)},
      {ctDay, 48, At(0, 25)}, {ct1Minute, 60, At(23 + 50.0 / 60)}, {ct1Minute, 60, At(23 + 59.0 / 60)}};
  for (const Case& k : cases) {
    SCOPED_TRACE(FormatDateTime("dddddd hh:nn", k.Start));
    TTimelineView* v = View(700, 300);
    v->SetColTimeSpan(k.Span);
    v->SetColCount(k.Cols);
    v->SetStartTime(k.Start);
    TRecordingCanvas* c = Recorder();
    v->PaintOn(c);
    c->Font()->Assign(v->Font());
    c->Font()->SetStyle(TFontStyles{fsBold});
    const TRect header = v->HeaderRect();
    int shown = 0;
    for (int e = 0; e < k.Cols;) {
      std::string date;
      e += v->DateBand(e, date);
      for (const TCanvasRecord& r : c->Find("DrawText")) {
        if (r.Text != date) continue;
        ++shown;
        EXPECT_EQ(r.Flags & DT_RIGHT, 0u) << date;
        EXPECT_GE(r.Args[0], header.Left) << date;
        EXPECT_LE(r.Args[2], header.Right) << date;
        EXPECT_LE(c->TextWidth(date), r.Args[2] - r.Args[0]) << date;
      }
    }
    EXPECT_GE(shown, 1);
    v->Free();
  }
}

// Columns narrower than a pixel are labelled each, without dividing by their width.
// On paper a date whose text is wider than its band is left out rather than cut or run into
// the next one; the dates that fit are printed whole.
TEST_F(TimelineTest, PrintedDatesFitTheirBandsOrAreLeftOut) {
  struct Case {
    TGVColumnTimeSpan Span;
    int Cols;
    TDateTime Start;
  } cases[] = {{ct30Minutes, 48, At(21)}, {ct30Minutes, 48, At(3)}, {ctDay, 48, At(0, 25)},
               {ct1Minute, 60, At(23 + 50.0 / 60)}, {ctHour, 48, At(20)}};
  // A4 at 150 dots per inch within half-inch margins.
  const TRect page{75, 75, 1165, 1679};
  for (const Case& k : cases) {
    TTimelineView* v = View();
    v->SetColTimeSpan(k.Span);
    v->SetColCount(k.Cols);
    v->SetStartTime(k.Start);
    TRecordingCanvas* c = Recorder(1240, 1754, 150);
    v->Print(c, page, clWhite, clSilver, clBlack, clGray, 1, false, false);
    c->Font()->Assign(v->PrintFont());
    c->Font()->SetStyle(TFontStyles{fsBold});
    const std::vector<TCanvasRecord> texts = c->Find("DrawText");
    int shown = 0, bands = 0;
    for (int e = 0; e < k.Cols; ++bands) {
      std::string date;
      e += v->DateBand(e, date);
      for (const TCanvasRecord& r : texts) {
        if (r.Text != date) continue;
        ++shown;
        EXPECT_LE(c->TextWidth(date), r.Args[2] - r.Args[0]) << date;
        EXPECT_EQ(r.Flags & DT_RIGHT, 0u) << date;
      }
    }
    EXPECT_GE(shown, 1) << FormatDateTime("dddddd hh:nn", k.Start);
    EXPECT_LT(shown, bands) << FormatDateTime("dddddd hh:nn", k.Start);
    v->Free();
  }
}

TEST_F(TimelineTest, HeaderOfZeroWidthColumnsPaints) {
  TTimelineView* v = View(20, 100);
  ASSERT_EQ(v->Columns()->Items(0)->Right() - v->Columns()->Items(0)->Left(), 0);
  TRecordingCanvas* c = Recorder();
  v->PaintOn(c);
  EXPECT_TRUE(Has(Texts(c), "09:00"));
}

TEST_F(TimelineTest, BarsFitTheirRowOrShowTheMoreMarker) {
  TTimelineView* v = View(980, 300);
  v->Resources()->Add()->SetName("Ann");
  v->SetAutoSizeRows(false);
  v->SetRowHeight(2 * (v->CharHeight() + 9) + 2);
  for (const char* title : {"first", "second", "third"}) AddItem(title, At(10), At(12), "Ann");
  TRecordingCanvas* c = Recorder();
  v->PaintOn(c);
  const std::vector<std::string> t = Texts(c);
  TGVDisplayItems* list = v->GetItemLists(0);
  ASSERT_EQ(list->Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Has(t, list->Items(i)->PlanItem()->Title()), list->Items(i)->Lane() < 2) << i;
  EXPECT_TRUE(Has(t, "Ann"));
  EXPECT_EQ(c->Find("Draw").size(), 1u);  // the more-items marker
}

// An item going on before the page has no frame end on that side; selected, its frame is wider.
TEST_F(TimelineTest, ItemFrameLeavesOutTheSideItGoesOnPast) {
  TTimelineView* v = View();
  TGVPlanItem* a = AddItem("a", At(8), At(10));
  const TRect r = v->Rect(v->FindDisplayItem(a, 0, 0), 0);
  auto strips = [&](int W) {
    TRecordingCanvas* c = Recorder();
    v->PaintOn(c);
    std::vector<TRect> out;
    for (const TCanvasRecord& f : c->Find("FillRect"))
      if (f.Args.size() >= 4) out.push_back(TRect{f.Args[0], f.Args[1], f.Args[2], f.Args[3]});
    auto has = [&](const TRect& R) { return std::find(out.begin(), out.end(), R) != out.end(); };
    return std::make_pair(has(TRect{r.Left, r.Top, r.Left + W, r.Bottom}),
                          has(TRect{r.Right - W, r.Top, r.Right, r.Bottom}));
  };
  EXPECT_EQ(strips(1), std::make_pair(false, true));
  v->SetFocus();
  Host->Click(v, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  Host->ProcessMessages();
  ASSERT_TRUE(v->IsItemSelected(a));
  EXPECT_EQ(strips(2), std::make_pair(false, true));
}

TEST_F(TimelineTest, SelectedCellIsHighlightedOnlyWithTheFocus) {
  TTimelineView* other = View(100, 100, false);
  TTimelineView* v = View();
  v->SetSelection(TRect{3, 0, 3, 0});
  Host->Focus(other);
  Host->ProcessMessages();
  auto highlights = [&] {
    TRecordingCanvas* c = Recorder();
    v->PaintOn(c);
    int n = 0;
    const TGVPlannerColumn* col = v->Columns()->Items(3);
    for (const TCanvasRecord& r : c->Find("FillRect"))
      if (r.Args.size() >= 4 && r.Args[0] == col->Left() && r.Args[2] == col->Right() &&
          r.Args[1] == v->ContentRect().Top)
        ++n;
    return n;
  };
  EXPECT_EQ(highlights(), 0);
  Host->Focus(v);
  Host->ProcessMessages();
  EXPECT_EQ(highlights(), 1);
}

// Fixed rows are printed high enough for their lanes, so the bars show.
TEST_F(TimelineTest, PrintingFixedRowsShowsTheirBars) {
  for (bool fit : {false, true}) {
    TTimelineView* v = View();
    v->Resources()->Add()->SetName("Ann");
    v->Resources()->Add()->SetName("Bob");
    v->SetAutoSizeRows(false);
    AddItem("one", At(10), At(12), "Ann");
    AddItem("two", At(11), At(13), "Ann");
    AddItem("three", At(10), At(11), "Bob");
    TRecordingCanvas* c = Recorder(2000, 1400, 150);
    v->Print(c, TRect{0, 0, 2000, 1400}, clWhite, clSilver, clBlack, clGray, 1, false, fit);
    const std::vector<std::string> t = Texts(c);
    EXPECT_TRUE(Has(t, "one")) << fit;
    EXPECT_TRUE(Has(t, "two")) << fit;
    EXPECT_TRUE(Has(t, "three")) << fit;
    v->Free();
    Source->Clear();
  }
}

// Fixed rows run on over the pages as the day planner's do: page p starts at row (rows a page)
// x (p - 1), and nothing is drawn outside the printing rectangle.
TEST_F(TimelineTest, FixedRowsRunOnOverThePages) {
  TTimelineView* v = View();
  v->SetAutoSizeRows(false);
  const int rows = 30;
  for (int i = 0; i < rows; ++i) v->Resources()->Add()->SetName("R" + std::to_string(i));
  for (int i = 0; i < rows; ++i) AddItem("item" + std::to_string(i), At(10), At(12), "R" + std::to_string(i));
  TRecordingCanvas* c = Recorder();
  const TRect page{50, 40, 1050, 640};
  const int pages = v->GetPrintPages(c, page);
  const int perPage = v->PrintContentRect().Height() / v->PrintRowHeight();
  ASSERT_GE(pages, 2);
  ASSERT_EQ(pages, (rows + perPage - 1) / perPage);
  for (int p = 1; p <= pages; ++p) {
    c->ClearLog();
    v->Print(c, page, clWhite, clSilver, clBlack, clGray, p, false, false);
    const std::vector<std::string> t = Texts(c);
    for (int r = 0; r < rows; ++r) {
      const bool here = r / perPage == p - 1;
      EXPECT_EQ(Has(t, "R" + std::to_string(r)), here) << "page " << p << " row " << r;
      EXPECT_EQ(Has(t, "item" + std::to_string(r)), here) << "page " << p << " row " << r;
    }
    const std::vector<std::string> out = Outside(c, page);
    EXPECT_EQ(out.size(), 0u) << "page " << p << (out.empty() ? "" : ": " + out.front());
  }
}

// The printed row height follows the lanes of each print: rows grown for three lanes shrink
// back once the items are gone.
TEST_F(TimelineTest, PrintedRowsAreSizedAfreshForEachPrint) {
  TTimelineView* v = View();
  v->SetAutoSizeRows(false);
  TRecordingCanvas* c = Recorder();
  const TRect page{0, 0, 1000, 700};
  auto rowHeight = [&] {
    v->Print(c, page, clWhite, clSilver, clBlack, clGray, 1, false, false);
    return v->PrintRowHeight();
  };
  const int empty = rowHeight();
  for (int i = 0; i < 3; ++i) AddItem("i" + std::to_string(i), At(10), At(11));
  const int busy = rowHeight();
  EXPECT_GT(busy, empty);
  EXPECT_EQ(v->GetPrintPages(c, page), 1);
  EXPECT_EQ(v->PrintRowHeight(), busy);
  Source->Clear();
  EXPECT_EQ(rowHeight(), empty);
  v->GetPrintPages(c, page);
  EXPECT_EQ(v->PrintRowHeight(), empty);
}

TEST_F(TimelineTest, PrintingOntoTooFewPixelsRaises) {
  TTimelineView* v = View();
  TRecordingCanvas* c = Recorder();
  // Narrower than the columns, then too low for one row: refused before anything is drawn.
  for (TRect page : {TRect{0, 0, 40, 400}, TRect{0, 0, 1000, 20}}) {
    try {
      v->Print(c, page, clWhite, clSilver, clBlack, clGray, 1, false, false);
      FAIL() << "no exception";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), LoadResString(SPrintRect));
    }
    EXPECT_EQ(c->Records().size(), 0u) << page.Right << "x" << page.Bottom;
  }
}

// Lanes that never fit stop the font at 1 point.
TEST_F(TimelineTest, ScalePrintFontStopsAtOnePoint) {
  TTimelineView* v = View();
  for (int i = 0; i < 60; ++i) AddItem("i" + std::to_string(i), At(10), At(11));
  TRecordingCanvas* c = Recorder(2000, 300, 150);
  v->ScalePrintFont(c, TRect{0, 0, 2000, 300});
  EXPECT_EQ(v->PrintFont()->Size(), 1);
  v->PrintFont()->SetSize(10);
  // Lanes that fit keep the font.
  Source->Clear();
  AddItem("a", At(10), At(11));
  v->ScalePrintFont(c, TRect{0, 0, 2000, 300});
  EXPECT_EQ(v->PrintFont()->Size(), 10);
}

}  // namespace
}  // namespace gvtest
