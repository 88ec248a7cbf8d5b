// Printing: the page layout, page counts, colours, errors, canvas restore, item icons, and
// whole pages on the raster and PDF canvases.
#include <cstdlib>
#include <fstream>

#include "PaintingFixture.h"

namespace gvtest {
namespace {

// Adds to the painting fixture one helper that turns a raised Exception into its message, so a
// test can compare an error with EXPECT_EQ and also check that a call raised nothing.
class PrintTest : public PaintingTest {
protected:
  // The message Action raises, or "" when it raises nothing.
  template <class F> static std::string Raised(F Action) {
    // Only Exception is caught here; any other exception type leaves Raised and fails the test.
    try {
      Action();
    } catch (const Exception& E) {
      return E.Message();
    }
    return "";
  }
};

// The three messages the print paths raise: no canvas, an unusable printing area, and a page
// outside the page count. Tests compare whole strings, so the wording must match the view's
// messages exactly.
const char* const SCanvas = "A Canvas is required for printing";
const char* const SRect = "An invalid printing area has been specified";
const char* const SPage = "The requested page is out of range";

TEST_F(PrintTest, PenWidthFollowsTheResolution) {
  TPaintView* v = View();
  // Each pair is a resolution and the pen width expected at it: 96 dpi gives 0, 300 gives 2 and
  // 600 gives 5.
  for (auto [dpi, pen] : {std::pair{96, 0}, std::pair{300, 2}, std::pair{600, 5}}) {
    v->InitPrintSettings(Recorder(100, 100, dpi), TRect{0, 0, 5000, 5000}, false);
    EXPECT_EQ(v->PrintPenWidth(), pen) << dpi;
  }
}

TEST_F(PrintTest, LayoutOfBandsRowsColumnsAndBar) {
  TPaintView* v = View(3);
  v->SetHeaderRows(1);
  v->SetSubHeaderRows(1);
  v->SetRowCount(4);
  auto* rec = Recorder(100, 100, 600);
  // The area starts at (100, 200) and is 4000 wide and 6000 high, so every expected rectangle
  // below is offset by that origin.
  const TRect r{100, 200, 4100, 6200};
  v->InitPrintSettings(rec, r, false);
  const int th = v->PrintTextHeight(), m = v->PrintMargin();
  // Copying the print font onto the recorder lets the recorder's own TextHeight serve as the
  // expected text height.
  rec->Font()->Assign(v->PrintFont());
  EXPECT_EQ(th, rec->TextHeight("0"));
  // The margin is a tenth of the text height, with integer division.
  EXPECT_EQ(m, th / 10);
  // A plain row is the text plus one margin above and one below. The subheader band is taller: the
  // text plus eight margins.
  const int rowh = th + 2 * m, sub = th + 8 * m;
  EXPECT_EQ(v->PrintRowHeight(), rowh);
  // Without a bar the 4000-pixel width is divided among the three columns, truncating to 1333.
  EXPECT_EQ(v->PrintColWidth(), 4000 / 3);
  EXPECT_EQ(v->PrintHeaderRect(), (TRect{100, 200, 4100, 200 + th + 2 * m}));
  EXPECT_EQ(v->PrintSubHeaderRect(), (TRect{100, 200 + rowh, 4100, 200 + rowh + sub}));
  // The content starts below the header row and the subheader band and is four rows high, one for
  // each of the four rows set.
  EXPECT_EQ(v->PrintContentRect(), (TRect{100, 200 + rowh + sub, 4100, 200 + rowh + sub + 4 * rowh}));
  // With no footer rows the footer has zero height and sits on the content's bottom edge.
  EXPECT_EQ(v->PrintFooterRect().Height(), 0);
  EXPECT_EQ(v->PrintFooterRect().Top, v->PrintContentRect().Bottom);
  // Two lines a row use the wider margin.
  v->SetPrintRowLines(2);
  v->InitPrintSettings(rec, r, false);
  // With two lines each line takes th + 4m, so the row is twice that. Setting the lines back to 0
  // restores the single-line height.
  EXPECT_EQ(v->PrintRowHeight(), (th + 4 * m) * 2);
  v->SetPrintRowLines(0);
  v->InitPrintSettings(rec, r, false);
  EXPECT_EQ(v->PrintRowHeight(), rowh);

  // A bar takes the rounding remainder of the columns; the corner spans header and subheader.
  v->SetBarCols(2);
  v->InitPrintSettings(rec, r, false);
  // The bar needs the width of two digits plus two margins. The rest is split into three equal
  // columns, and the bar also takes what the division leaves, so bar + 3 * colw is exactly 4000.
  const int colw = (4000 - (rec->TextWidth("0") * 2 + 2 * m)) / 3, bar = 4000 - 3 * colw;
  EXPECT_EQ(v->PrintColWidth(), colw);
  EXPECT_EQ(v->PrintBarRect(), (TRect{100, v->PrintContentRect().Top, 100 + bar, v->PrintContentRect().Bottom}));
  EXPECT_EQ(v->PrintHeaderCornerRect(), (TRect{100, 200, 100 + bar, v->PrintSubHeaderRect().Bottom}));
  EXPECT_EQ(v->PrintHeaderRect().Left, 100 + bar);
  EXPECT_EQ(v->PrintContentRect().Left, 100 + bar);
  // Only the footer still starts at the left edge of the area; the header and the content start
  // after the bar.
  EXPECT_EQ(v->PrintFooterRect().Left, 100);

  // Auto-sized rows share the page; the header takes the remainder.
  v->SetAutoSizeRows(true);
  v->SetFooterRows(1);
  v->InitPrintSettings(rec, r, false);
  // Rows sized to the page share what the header row, the subheader band and the footer row leave
  // of the 6000 pixels, divided among the four rows.
  const int shared = (6000 - rowh - sub - rowh) / 4;
  EXPECT_EQ(v->PrintRowHeight(), shared);
  // The header starts at 200 and ends where the subheader, the four shared rows and the footer
  // begin. Its height is therefore one row plus the remainder of the division above.
  EXPECT_EQ(v->PrintHeaderRect().Bottom, 6200 - (sub + rowh + 4 * shared));
  EXPECT_EQ(v->PrintFooterRect().Bottom, 6200);
  EXPECT_EQ(v->GetPrintPages(rec, r), 1);
}

TEST_F(PrintTest, PageCountsAndFitting) {
  TPaintView* v = View(2);
  auto* rec = Recorder();
  v->InitPrintSettings(rec, TRect{0, 0, 1000, 1000}, false);
  const int rowh = v->PrintRowHeight();
  // The page holds sixteen and a half rows. The extra half row checks that a partial row is never
  // counted as room for a row.
  const TRect page{0, 0, 1000, 16 * rowh + rowh / 2};
  // At sixteen rows a page, 48 rows give exactly 3 pages and 49 rows spill one row onto a fourth.
  for (auto [rows, pages] : {std::pair{48, 3}, std::pair{49, 4}, std::pair{16, 1}, std::pair{1, 1}}) {
    v->SetRowCount(rows);
    EXPECT_EQ(v->GetPrintPages(rec, page), pages) << rows;
  }
  v->SetRowCount(48);
  // The last page, 3, prints. Page 4 raises the out-of-range message.
  EXPECT_EQ(Raised([&] { v->Print(rec, page, clWhite, clSilver, clBlack, clBlack, 3, false, false); }), "");
  EXPECT_EQ(Raised([&] { v->Print(rec, page, clWhite, clSilver, clBlack, clBlack, 4, false, false); }), SPage);
  // The content keeps whole rows only.
  EXPECT_EQ(v->PrintContentRect().Height(), 16 * rowh);
  // Fitted: every row on one page.
  v->InitPrintSettings(rec, page, true);
  // When fitted, the row height is the page height divided by the 48 rows, truncated. The content
  // then takes the largest multiple of that height that fits.
  const int fitted = page.Height() / 48;
  EXPECT_EQ(v->PrintRowHeight(), fitted);
  EXPECT_EQ(v->PrintContentRect().Height(), (page.Height() / fitted) * fitted);
  // A fitted layout has a single page, so page 2 is out of range.
  EXPECT_EQ(Raised([&] { v->Print(rec, page, clWhite, clSilver, clBlack, clBlack, 2, false, true); }), SPage);
}

TEST_F(PrintTest, ArgumentErrorsAndAreasTooSmallForARow) {
  TPaintView* v = View(2);
  v->SetRowCount(48);
  v->SetHeaderRows(1);
  auto* rec = Recorder();
  auto print = [&](TCanvas* C, TRect R, int Page, bool Fit) {
    return Raised([&] { v->Print(C, R, clWhite, clSilver, clBlack, clBlack, Page, false, Fit); });
  };
  // The missing canvas, an area with zero width, one with zero height, and page 0 are each refused
  // with their own message.
  EXPECT_EQ(print(nullptr, TRect{0, 0, 100, 100}, 1, false), SCanvas);
  EXPECT_EQ(print(rec, TRect{0, 0, 0, 100}, 1, false), SRect);
  EXPECT_EQ(print(rec, TRect{0, 100, 100, 100}, 1, false), SRect);
  EXPECT_EQ(print(rec, TRect{0, 0, 100, 100}, 0, false), SPage);
  // None of these refused calls drew anything on the recorder.
  EXPECT_TRUE(rec->Log().empty());
  // Fewer pixels than rows after the header: no row height of 0 and no division by it.
  EXPECT_EQ(print(rec, TRect{0, 0, 100, 40}, 1, true), SRect);
  // GetPrintPages raises for such an area instead of returning a count.
  EXPECT_EQ(Raised([&] { v->GetPrintPages(rec, TRect{0, 0, 100, 20}); }), SRect);
  v->SetAutoSizeRows(true);
  // With rows sized to the page, the same area is refused while the settings are being made.
  EXPECT_EQ(Raised([&] { v->InitPrintSettings(rec, TRect{0, 0, 100, 40}, false); }), SRect);
}

// A page without room for one row is refused by every print path before anything is drawn:
// rows that do not fit below the header, a footer that does not fit, a header that does not.
TEST_F(PrintTest, EveryPrintPathRefusesAPageWithoutRoomForOneRow) {
  TPaintView* v = View(2);
  v->SetRowCount(10);
  v->SetHeaderRows(1);
  v->SetFooterRows(1);
  auto* rec = Recorder();
  v->InitPrintSettings(rec, TRect{0, 0, 1000, 1000}, false);
  // band is the height of one header row. The footer here is one row too.
  const int band = v->PrintHeaderRect().Height();
  // Rows taller than 5 pixels make the 5 spare pixels in the first height too little for a row.
  ASSERT_GT(v->PrintRowHeight(), 5);
  // The three heights are: header and footer fit but no row does; the header fits but the footer
  // does not; even the header does not fit.
  for (int h : {2 * band + 5, band + band / 2, band / 2}) {
    const TRect page{0, 0, 1000, h};
    EXPECT_EQ(Raised([&] { v->GetPrintPages(rec, page); }), SRect) << h;
    for (const std::pair<int, bool>& pf : {std::pair{1, false}, std::pair{1, true}, std::pair{2, false}})
      EXPECT_EQ(Raised([&] { v->Print(rec, page, clWhite, clSilver, clBlack, clBlack, pf.first, false, pf.second); }),
                SRect)
          << h << " page " << pf.first << " fit " << pf.second;
  }
  // Neither the view's area printers nor the canvas received a single call.
  EXPECT_TRUE(v->PrintLog.empty());
  EXPECT_TRUE(rec->Log().empty());
}

// Whatever the page, a layout that is made holds at least one whole row and none of its
// rectangles is inverted or leaves the page.
TEST_F(PrintTest, LayoutRectanglesStayOnThePage) {
  TPaintView* v = View(3);
  v->SetRowCount(6);
  v->SetHeaderRows(2);
  v->SetSubHeaderRows(1);
  v->SetFooterRows(1);
  auto* rec = Recorder();
  // r0 is an empty rectangle at (10, 20). Each page grows from that corner by w and h.
  const TRect r0{10, 20, 10, 20};
  std::vector<std::string> bad;
  int made = 0;
  // The sweep runs 2 × 2 × 2 × 4 × 200 = 6400 pages.
  for (bool autoSize : {false, true})
    for (int bar : {0, 3})
      for (bool fit : {false, true})
        for (int w : {1, 20, 40, 400})
          for (int h = 1; h <= 200; ++h) {
            v->SetAutoSizeRows(autoSize);
            v->SetBarCols(bar);
            const TRect page{r0.Left, r0.Top, r0.Left + w, r0.Top + h};
            // Pages whose settings raise are skipped. Only layouts that were made are checked.
            if (!Raised([&] { v->InitPrintSettings(rec, page, fit); }).empty()) continue;
            ++made;
            const std::string where = "auto " + std::to_string(autoSize) + " bar " + std::to_string(bar) +
                                      " fit " + std::to_string(fit) + " " + std::to_string(w) + "x" +
                                      std::to_string(h);
            // A layout is sound only if rows are at least a pixel high and the content holds at
            // least one whole row.
            bool sound = v->PrintRowHeight() >= 1 && v->PrintContentRect().Height() >= v->PrintRowHeight();
            for (const TRect& r : {v->PrintHeaderRect(), v->PrintSubHeaderRect(), v->PrintHeaderCornerRect(),
                                   v->PrintBarRect(), v->PrintContentRect(), v->PrintFooterRect()})
              sound = sound && r.Left <= r.Right && r.Top <= r.Bottom && r.Left >= page.Left &&
                      r.Right <= page.Right && r.Top >= page.Top && r.Bottom <= page.Bottom;
            if (!sound) bad.push_back(where);
          }
  // Requiring more than 1000 made layouts keeps the sweep from passing when nearly every page is
  // refused.
  EXPECT_GT(made, 1000);
  // On failure, the first and last failing cases are reported.
  EXPECT_EQ(bad.size(), 0u) << (bad.empty() ? "" : bad.front() + " ... " + bad.back());
}

TEST_F(PrintTest, FourColoursAndTheInvertedHeader) {
  TPaintView* v = View(2);
  v->SetHeaderRows(1);
  v->SetSubHeaderRows(1);
  v->SetBarCols(2);
  v->SetFooterRows(1);
  // A font colour distinct from the four passed shows where the print font's own colour is used.
  v->PrintFont()->SetColor(0x555555);
  const TColor c1 = 0x111111, c2 = 0x222222, c3 = 0x333333, c4 = 0x444444;
  for (bool inverted : {false, true}) {
    v->PrintLog.clear();
    auto* rec = Recorder(100, 100, 300);
    v->Print(rec, TRect{0, 0, 2000, 3000}, c1, c2, c3, c4, 1, inverted, false);
    const std::string pen = " pen=$00444444," + std::to_string(v->PrintPenWidth());
    // Each log entry repeats the four colours as passed and the page number, then records the
    // brush, font and pen the area printer found on the canvas.
    const std::string all = " $00111111 $00222222 $00333333 $00444444 page=1";
    // Inversion swaps the second and third colours for the header, the corner and the footer.
    // Their brush becomes c3 and their font c2.
    const std::string head = inverted ? " $00111111 $00333333 $00222222 $00444444 page=1 brush=$00333333 font=$00222222"
                                      : all + " brush=$00222222 font=$00333333";
    // The areas print in this order: content, subheader, bar, header, corner, footer. The content
    // uses the print font's own colour rather than c3.
    EXPECT_EQ(v->PrintLog, (std::vector<std::string>{
                               "Content" + all + " brush=$00111111 font=$00555555" + pen,
                               "SubHeader" + all + " brush=$00191919 font=$00333333" + pen,
                               "Bar" + all + " brush=$00222222 font=$00333333" + pen,
                               "Header" + head + pen, "HeaderCorner" + head + pen, "Footer" + head + pen}))
        << inverted;
  }
}

TEST_F(PrintTest, DefaultPrintersFrameTheAreasAndCaptionTheColumns) {
  TPaintView* v = View(3);
  v->SetHeaderRows(1);
  v->SetSubHeaderRows(1);
  auto* rec = Recorder(100, 100, 300);
  v->Print(rec, TRect{0, 0, 3000, 2000}, clWhite, clSilver, clBlack, clGray, 1, false, false);
  const int cw = v->PrintColWidth(), m = v->PrintMargin();
  const TRect h = v->PrintHeaderRect(), s = v->PrintSubHeaderRect();
  auto rects = rec->Find("Rectangle");
  // Content, subheader, bar, header, three header cells, corner, footer.
  ASSERT_EQ(rects.size(), 9u);
  // The first header cell is one column wide, the full header height, and drawn with a hollow
  // brush.
  EXPECT_EQ(rects[4].Args, (std::vector<int>{h.Left, h.Top, h.Left + cw, h.Bottom}));
  EXPECT_EQ(rects[4].Brush, "bsClear");
  auto texts = rec->Find("DrawText");
  ASSERT_EQ(texts.size(), 3u);
  // The second column's caption is inset by the margin on all four sides of its cell.
  EXPECT_EQ(texts[1].Args, (std::vector<int>{h.Left + cw + m, h.Top + m, h.Left + 2 * cw - m, h.Bottom - m}));
  EXPECT_EQ(texts[1].Text, "Col1");
  auto lines = rec->Find("Polyline");
  ASSERT_EQ(lines.size(), 2u);
  // Three columns need two dividers in the subheader. The second lies at two column widths from
  // the left.
  EXPECT_EQ(lines[1].Args, (std::vector<int>{s.Left + 2 * cw, s.Top, s.Left + 2 * cw, s.Bottom}));
}

TEST_F(PrintTest, CanvasAndFontSizeComeBackAfterAPrinterRaises) {
  TPaintView* v = View(2);
  v->SetBarCols(2);
  v->PrintFont()->SetSize(12);
  // A print font size of 12 and ShrinkTo of 6 let the last check catch a font size that is not put
  // back.
  v->ShrinkTo = 6;
  for (const char* where : {"", "Bar"}) {
    // RaiseIn names the area whose printer raises. The empty string makes the first pass print
    // without raising.
    v->RaiseIn = where;
    auto* rec = Recorder(100, 100, 300);
    rec->Brush()->SetColor(clAqua);
    rec->Pen()->SetColor(clLime);
    rec->Pen()->SetWidth(3);
    rec->Font()->SetColor(clTeal);
    rec->Font()->SetSize(9);
    // The background colour is compared only with its own value from before printing.
    const COLORREF bk = rec->BkColor();
    // Printing inverted and fitted takes the paths that change the most canvas state.
    std::string raised = Raised([&] { v->Print(rec, TRect{0, 0, 1000, 1000}, clWhite, clRed, clBlue, clGreen, 1, true, true); });
    EXPECT_EQ(raised, *where ? "printer failed" : "");
    // Brush, pen, font and background colour are back as they were, both after a normal print and
    // after a printer raised.
    EXPECT_EQ(rec->Brush()->Color(), clAqua);
    EXPECT_EQ(rec->Brush()->Style(), bsSolid);
    EXPECT_EQ(rec->Pen()->Color(), clLime);
    EXPECT_EQ(rec->Pen()->Width(), 3);
    EXPECT_EQ(rec->Font()->Color(), clTeal);
    EXPECT_EQ(rec->Font()->Size(), 9);
    EXPECT_EQ(rec->BkColor(), bk);
    EXPECT_EQ(v->PrintFont()->Size(), 12) << where;
  }
}

TEST_F(PrintTest, ItemIconsPrintAsSquaresUntilTheRectangleIsFull) {
  TPaintView* v = View();
  v->InitPrintSettings(Recorder(), TRect{0, 0, 1000, 1000}, false);
  const int sq = v->PrintTextHeight(), m = v->PrintMargin();
  TImageList* list = Images({clRed, clGreen, clBlue});
  auto* rec = Recorder();
  // The rectangle is two squares plus a margin plus half a square wide, so a third icon does not
  // fit and only two draws happen.
  TRect r{10, 20, 10 + 2 * sq + m + sq / 2, 100};
  v->PrintItemIcons(rec, r, list, Icons({0, 9, 1, 2}), false, clWhite);
  auto draws = rec->Find("StretchDraw");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].Args, (std::vector<int>{10, 20, 10 + sq, 20 + sq}));
  EXPECT_EQ(draws[1].Args, (std::vector<int>{10 + sq + m, 20, 10 + 2 * sq + m, 20 + sq}));
  // Each image is stretched from its 16×16 source into a square one text height on a side.
  EXPECT_EQ(draws[0].Extra, "src=16x16");
  // Left moves past the two squares and two margins, so the caller can continue in the space that
  // is left.
  EXPECT_EQ(r.Left, 10 + 2 * sq + 2 * m);
  // No image list: nothing, and the rectangle stays.
  TRect same{0, 0, 100, 100};
  v->PrintItemIcons(rec, same, nullptr, Icons({0}), false, clWhite);
  EXPECT_EQ(same, (TRect{0, 0, 100, 100}));
  // Right to left from the right edge; a negative index prints the background colour.
  auto* c = Raster(200, 50);
  TRect back{0, 0, 200, 50};
  // Drawing right to left starts at the right edge. Index -1 fills its square with the background
  // colour, yellow here.
  v->PrintItemIcons(c, back, list, Icons({-1, 2}), true, clYellow);
  EXPECT_EQ(c->Pixel(200 - sq / 2, sq / 2), 0x00FFFFu);
  // The second square from the right holds image 2.
  EXPECT_EQ(c->Pixel(200 - sq - m - sq / 2, sq / 2), 0xFF0000u);
  // Right moves left by two squares and two margins.
  EXPECT_EQ(back.Right, 200 - 2 * sq - 2 * m);
}

TEST_F(PrintTest, APageOnTheRasterCanvas) {
  TPaintView* v = View(2);
  v->SetHeaderRows(1);
  v->SetRowCount(5);
  auto* c = Raster(400, 300);
  const TColor content = 0xC0FFFF, header = 0xFF8080, text = 0x000080, line = 0x008000;
  // Printing fitted puts all five rows and the header on the 400×300 page.
  v->Print(c, TRect{0, 0, 400, 300}, content, header, text, line, 1, false, true);
  const TRect h = v->PrintHeaderRect(), cr = v->PrintContentRect();
  EXPECT_EQ(c->Pixel(h.Left + 3, h.Top + 3), ColorToRGB(header));
  EXPECT_EQ(c->Pixel(cr.Left + 5, (cr.Top + cr.Bottom) / 2), ColorToRGB(content));
  // The content's left edge carries the line colour of its frame.
  EXPECT_EQ(c->Pixel(cr.Left, (cr.Top + cr.Bottom) / 2), ColorToRGB(line));
}

TEST_F(PrintTest, TwoPdfPagesRenderWithTheirColours) {
  TPaintView* v = View(3);
  v->SetHeaderRows(1);
  const std::string dir = ::testing::TempDir();
  const std::string pdf = dir + "gv_print_two_pages.pdf", png = dir + "gv_print_two_pages";
  const TColor content = 0xC0FFFF, header = 0xFF8080;
  const TRect page{20, 20, 580, 400};
  {
    // A 600×420 page at 150 dpi. The printing area leaves a 20-pixel border on the left and top.
    auto* c = New<TPdfCanvas>(pdf, 600, 420, 150);
    // The canvas is freed when the block ends, before the file is rendered.
    auto done = ScopeExit([c] { c->Free(); });
    // One row more than a page holds.
    v->SetRowCount(1000);
    v->InitPrintSettings(c, page, false);
    // The content height from the first settings gives the rows per page. One more row makes
    // exactly two pages.
    v->SetRowCount(v->PrintContentRect().Height() / v->PrintRowHeight() + 1);
    ASSERT_EQ(v->GetPrintPages(c, page), 2);
    v->Print(c, page, content, header, clBlack, clBlack, 1, false, false);
    // Each page is printed onto its own PDF page.
    c->NewPage();
    v->Print(c, page, content, header, clBlack, clBlack, 2, false, false);
    c->EndDoc();
  }
  // Rendering at the same 150 dpi makes the image pixels match the canvas coordinates. pdftoppm
  // appends -1 and -2 to the name for the two pages.
  ASSERT_EQ(std::system(("pdftoppm -r 150 -png " + pdf + " " + png).c_str()), 0);
  // Both pages share the layout made by the last Print.
  const TRect h = v->PrintHeaderRect(), cr = v->PrintContentRect();
  for (const char* n : {"-1.png", "-2.png"}) {
    TOwned<TBitmap> b(New<TBitmap>());
    b->LoadFromFile(png + n);
    EXPECT_EQ(b->Width(), 600);
    EXPECT_EQ(b->Height(), 420);
    EXPECT_EQ(b->PixelRGB(h.Left + 4, h.Top + 4), ColorToRGB(header)) << n;
    EXPECT_EQ(b->PixelRGB(cr.Left + 10, cr.Bottom - 5), ColorToRGB(content)) << n;
    EXPECT_EQ(b->PixelRGB(5, 5), 0xFFFFFFu) << n;  // outside the printing area
  }
}

}  // namespace
}  // namespace gvtest
