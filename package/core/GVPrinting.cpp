// TGVBasePlanner: the print layout, the page count, Print with its default area printers, and
// the printing of item icons.
#include <algorithm>

#include "GVConsts.h"
#include "GVDrawing.h"
#include "GVPlanners.h"

using namespace vcl;

namespace {

// All layout failures go through here, so each reports the same SPrintRect message; being
// noreturn, it lets the lambda and the checks below end without a value.
[[noreturn]] void RaisePrintRect() { throw Exception(SPrintRect); }

}  // namespace

// Lays out the page; raises SPrintRect, before anything is drawn, when the page holds no whole
// row or is narrower than the bar, so that every rectangle it makes lies on the page.
void TGVBasePlanner::InitPrintSettings(TCanvas* Canvas, const TRect& Rect, bool FitToPage) {
  const int dpi = GetDeviceCaps(Canvas->Handle(), LOGPIXELSX);
  // The pen is about one pixel per 108 dpi: at 600 dpi (1200 / 216) it is 5, and below 108 dpi it
  // is 0.
  FPrintPenWidth = (dpi + dpi) / 216;
  Canvas->Font()->Assign(FPrintFont);
  const int th = Canvas->TextHeight("0");
  // The margin is a tenth of the text height: a "0" 50 high gives m = 5.
  const int m = th / 10;
  FPrintTextHeight = th;
  FPrintMargin = m;
  const int w = Rect.Width(), h = Rect.Height();
  // Header and footer rows are a text line plus two margins each. Subheader rows take four margins
  // each, plus 4m more when there are any; with th = 50 and m = 5, two subheader rows give 2 * 70
  // + 20 = 160.
  const int header = (th + 2 * m) * HeaderRows();
  const int footer = (th + 2 * m) * FooterRows();
  const int subHeader = (th + 4 * m) * SubHeaderRows() + (SubHeaderRows() > 0 ? 4 * m : 0);
  // Rows shared over the page; a page too low for one pixel a row cannot be laid out.
  auto fittedRowHeight = [&] {
    if (RowCount() < 1) RaisePrintRect();
    // With h = 1000, header 120, subheader 160, footer 60 and 10 rows: (1000 - 340) / 10 = 66.
    const int rh = (h - header - subHeader - footer) / RowCount();
    if (rh < 1) RaisePrintRect();
    return rh;
  };
  FPrintHeaderRect = Rect;
  // With auto-sized rows, the header band takes whatever the rows leave, so it also absorbs the
  // remainder of the division above.
  if (AutoSizeRows()) {
    FPrintRowHeight = fittedRowHeight();
    FPrintHeaderRect.Bottom = Rect.Bottom - (subHeader + footer + RowCount() * FPrintRowHeight);
  } else {
    // A line count below 1 counts as 1. One line is th + 2m high, while each of several lines
    // takes th + 4m; 3 lines at th = 50, m = 5 give 210.
    const int lines = std::max(FPrintRowLines, 1);
    FPrintRowHeight = lines == 1 ? th + 2 * m : (th + 4 * m) * lines;
    if (FPrintRowHeight < 1) RaisePrintRect();
    FPrintHeaderRect.Bottom = Rect.Top + header;
  }
  // A band spans the full page width; the bar's width is cut from most bands further down.
  auto band = [&](int Top, int Height) { return TRect{Rect.Left, Top, Rect.Right, Top + Height}; };
  // The bands stack in order: header, subheader, content rows, footer.
  FPrintSubHeaderRect = band(FPrintHeaderRect.Bottom, subHeader);
  FPrintContentRect = band(FPrintSubHeaderRect.Bottom, RowCount() * FPrintRowHeight);
  FPrintFooterRect = band(FPrintContentRect.Bottom, footer);
  // The bands overflow the page. FitToPage first shrinks the rows to share the page height, and
  // then the content is trimmed to whole rows so the footer still fits.
  if (FPrintFooterRect.Bottom > Rect.Bottom) {
    if (FitToPage) FPrintRowHeight = fittedRowHeight();
    // Whole rows above the footer, at least one.
    const int top = FPrintContentRect.Top;
    // With Rect.Bottom 1000, content top 280, footer 60 and rows 66 high: (1000 - 280 - 60) / 66 =
    // 10 rows.
    const int rows = (Rect.Bottom - top - footer) / FPrintRowHeight;
    if (rows < 1) RaisePrintRect();
    FPrintContentRect.Bottom = top + rows * FPrintRowHeight;
    FPrintFooterRect = band(FPrintContentRect.Bottom, footer);
  }
  // The bar is BarCols digit widths plus two margins: three columns of a 30-wide "0" with m = 5
  // give 100.
  int bar = Canvas->TextWidth("0") * BarCols() + (BarCols() > 0 ? 2 * m : 0);
  if (bar > w) RaisePrintRect();
  const int count = Columns()->Count();
  if (count > 0) {
    // Columns share what the bar leaves. With a bar, the remainder of the division goes to the
    // bar, so the columns end at the page edge. For w = 1000, bar 100 and 7 columns: width 128,
    // bar 1000 - 896 = 104. With no columns, FPrintColWidth keeps its old value.
    FPrintColWidth = (w - bar) / count;
    if (BarCols() > 0) bar = w - count * FPrintColWidth;
  }
  const bool rtl = UseRightToLeftAlignment();
  // The bar starts at full page height on the right side in right-to-left mode, and on the left
  // otherwise.
  FPrintBarRect = rtl ? TRect{Rect.Right - bar, Rect.Top, Rect.Right, Rect.Bottom}
                      : TRect{Rect.Left, Rect.Top, Rect.Left + bar, Rect.Bottom};
  // The footer keeps the full width; only these three bands give up the bar's width.
  for (TRect* r : {&FPrintHeaderRect, &FPrintSubHeaderRect, &FPrintContentRect}) {
    if (rtl)
      r->Right = FPrintBarRect.Left;
    else
      r->Left = FPrintBarRect.Right;
  }
  // The corner sits over the bar beside the header and subheader bands.
  FPrintHeaderCornerRect = TRect{FPrintBarRect.Left, Rect.Top, FPrintBarRect.Right, FPrintSubHeaderRect.Bottom};
  // Only now does the bar shrink to the content rows, after the corner has taken its top part.
  FPrintBarRect.Top = FPrintContentRect.Top;
  FPrintBarRect.Bottom = FPrintContentRect.Bottom;
}

int TGVBasePlanner::GetPrintPages(TCanvas* Canvas, const TRect& Rect) {
  // Auto-sized rows always fit on one page, so no layout is needed.
  if (AutoSizeRows()) return 1;
  InitPrintSettings(Canvas, Rect, false);
  const int perPage = PrintRowsPerPage();
  if (perPage < 1) RaisePrintRect();
  // This is a ceiling division: 25 rows at 10 per page give 2 + 1 = 3 pages.
  return RowCount() / perPage + (RowCount() % perPage != 0 ? 1 : 0);
}

// Every painter is preceded by this reset, because painters change the tools; PrintHeader, for
// one, clears the brush style.
void TGVBasePlanner::PreparePrintCanvas(TCanvas* Canvas, TColor BrushColor, TColor FontColor, TColor LineColor) {
  Canvas->Font()->Assign(FPrintFont);
  Canvas->Font()->SetColor(FontColor);
  Canvas->Brush()->SetColor(BrushColor);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetWidth(FPrintPenWidth);
  Canvas->Pen()->SetColor(LineColor);
}

void TGVBasePlanner::Print(TCanvas* Canvas, const TRect& Rect, TColor ContentColor, TColor HeaderColor,
                           TColor HeaderTextColor, TColor LineColor, int Page, bool InvertedHeader,
                           bool FitToPage) {
  // These checks run before the canvas or the font is touched.
  if (!Canvas) throw Exception(SPrintCanvas);
  if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) throw Exception(SPrintRect);
  if (Page < 1) throw Exception(SPrintPage);
  auto restoreTools = gv::SaveCanvasTools(Canvas);
  const int fontSize = FPrintFont->Size();
  // The scope guard restores the font size saved before FitToPage scaling, on every exit including
  // exceptions.
  auto restoreSize = ScopeExit([this, fontSize] { FPrintFont->SetSize(fontSize); });
  if (FitToPage) ScalePrintFont(Canvas, Rect);
  // A fit-to-page print is a single page. Page 1 short-circuits past the page count, so no layout
  // is spent on it.
  if (Page > 1 && (FitToPage || Page > GetPrintPages(Canvas, Rect))) throw Exception(SPrintPage);
  // GetPrintPages laid out the page without FitToPage, so the layout is done again here with the
  // caller's setting.
  InitPrintSettings(Canvas, Rect, FitToPage);
  const TColor c1 = ContentColor, c2 = HeaderColor, c3 = HeaderTextColor, c4 = LineColor;
  PreparePrintCanvas(Canvas, c1, FPrintFont->Color(), c4);
  // Content is painted first and the header bands last. The content text uses the print font's own
  // colour, and the subheader brush is the mid colour of content and header.
  PrintContent(Canvas, c1, c2, c3, c4, Page);
  PreparePrintCanvas(Canvas, GetMidColor(c1, c2), c3, c4);
  PrintSubHeader(Canvas, c1, c2, c3, c4, Page);
  PreparePrintCanvas(Canvas, c2, c3, c4);
  PrintBar(Canvas, c1, c2, c3, c4, Page);
  // The header bands: header colour and text colour trade places when inverted.
  const TColor back = InvertedHeader ? c3 : c2, text = InvertedHeader ? c2 : c3;
  PreparePrintCanvas(Canvas, back, text, c4);
  PrintHeader(Canvas, c1, back, text, c4, Page);
  PreparePrintCanvas(Canvas, back, text, c4);
  PrintHeaderCorner(Canvas, c1, back, text, c4, Page);
  PreparePrintCanvas(Canvas, back, text, c4);
  PrintFooter(Canvas, c1, back, text, c4, Page);
}

// ---------------------------------------------------------------------------------------------
// Default print painters

void TGVBasePlanner::PrintHeader(TCanvas* Canvas, TColor, TColor, TColor, TColor, int) {
  Canvas->Rectangle(FPrintHeaderRect);
  TRect band = FPrintHeaderRect;
  // With grouping by resource and more than one header row, only the bottom row holds the column
  // captions; it is outlined as a band th + 2m high (60 for th = 50, m = 5).
  if (GroupBy() != grNone && Resources()->Count() > 0 && HeaderRows() > 1) {
    band.Top = band.Bottom - (FPrintTextHeight + 2 * FPrintMargin);
    Canvas->Rectangle(band);
  }
  const int count = Columns()->Count();
  if (count == 0) return;
  const bool rtl = UseRightToLeftAlignment();
  // With a clear brush, the captions do not paint over the cell lines.
  Canvas->Brush()->SetStyle(bsClear);
  for (int i = 0; i < count; ++i) {
    // In right-to-left mode, column i counts from the right edge: with width 128, column 0 spans
    // Right - 128 to Right.
    TRect cell = rtl ? TRect{band.Right - (i + 1) * FPrintColWidth, band.Top, band.Right - i * FPrintColWidth,
                             band.Bottom}
                     : TRect{band.Left + i * FPrintColWidth, band.Top, band.Left + (i + 1) * FPrintColWidth,
                             band.Bottom};
    Canvas->Rectangle(cell);
    // The caption is inset by the margin on every side.
    InflateRect(cell, -FPrintMargin, -FPrintMargin);
    DrawTextA(Canvas->Handle(), Columns()->Items(i)->Header(), cell,
              DrawTextBiDiModeFlags(DT_CENTER | DT_SINGLELINE | DT_NOPREFIX));
  }
}

void TGVBasePlanner::PrintSubHeader(TCanvas* Canvas, TColor, TColor, TColor, TColor, int) {
  const TRect& r = FPrintSubHeaderRect;
  Canvas->Rectangle(r);
  const bool rtl = UseRightToLeftAlignment();
  // Only the count - 1 lines between columns are drawn, so 0 or 1 columns draw none.
  for (int i = 0; i + 1 < Columns()->Count(); ++i) {
    const int x = rtl ? r.Right - (i + 1) * FPrintColWidth : r.Left + (i + 1) * FPrintColWidth;
    Canvas->Polyline({TPoint{x, r.Top}, TPoint{x, r.Bottom}});
  }
}

void TGVBasePlanner::PrintHeaderCorner(TCanvas* Canvas, TColor, TColor, TColor, TColor, int) {
  Canvas->Rectangle(FPrintHeaderCornerRect);
}

void TGVBasePlanner::PrintBar(TCanvas* Canvas, TColor, TColor, TColor, TColor, int) {
  Canvas->Rectangle(FPrintBarRect);
}

void TGVBasePlanner::PrintContent(TCanvas* Canvas, TColor, TColor, TColor, TColor, int) {
  Canvas->Rectangle(FPrintContentRect);
}

void TGVBasePlanner::PrintFooter(TCanvas* Canvas, TColor, TColor, TColor, TColor, int) {
  Canvas->Rectangle(FPrintFooterRect);
}

// ---------------------------------------------------------------------------------------------
// Icons on paper

void TGVBasePlanner::PrintItemIcons(TCanvas* Canvas, TRect& Rect, TCustomImageList* Images, TGVPlanIcons* Icons,
                                    bool RightToLeft, TColor BackColor) {
  // Rect is consumed from the reading-order start: each printed icon moves that edge, so
  // afterwards Rect is the space left beside the icons.
  if (!Images || !Icons) return;
  TOwned<TBitmap> image(New<TBitmap>());
  image->SetPixelFormat(pf24bit);
  image->SetSize(Images->Width(), Images->Height());
  const int side = FPrintTextHeight;
  for (int k = 0; k < Icons->Count(); ++k) {
    const int index = Icons->Items(k);
    // Indexes at or past the list's end print nothing and take no space.
    if (index >= Images->Count()) continue;
    // A negative index prints a square of plain background.
    TCanvas* ic = image->Canvas();
    ic->Brush()->SetColor(BackColor);
    ic->Brush()->SetStyle(bsSolid);
    // The bitmap is refilled for each icon so the previous one does not show through.
    ic->FillRect(TRect{0, 0, image->Width(), image->Height()});
    Images->Draw(ic, 0, 0, index, true);
    TRect square = RightToLeft ? TRect{Rect.Right - side, Rect.Top, Rect.Right, Rect.Top + side}
                               : TRect{Rect.Left, Rect.Top, Rect.Left + side, Rect.Top + side};
    // The first icon that does not fit stops the loop, and no later icon is tried.
    if (square.Left < Rect.Left || square.Right > Rect.Right) break;
    // The bitmap is scaled to a text-height square. With side 50, margin 5 and Rect.Left 100, the
    // square is 100..150 and Left becomes 155.
    Canvas->StretchDraw(square, image.Get());
    if (RightToLeft)
      Rect.Right = square.Left - FPrintMargin;
    else
      Rect.Left = square.Right + FPrintMargin;
  }
}
