// TGVDayPlanner on paper: the busy strip width, the fitted font, item rectangles on the page
// and the area printers. Each page shows every column and the next run of rows.
#include <algorithm>

#include "GVConsts.h"
#include "GVDay.h"

using namespace vcl;

namespace {

constexpr TColor White = 0xFFFFFF;

}  // namespace

void TGVDayPlanner::InitPrintSettings(TCanvas* Canvas, const TRect& Rect, bool FitToPage) {
  TGVBasePlanner::InitPrintSettings(Canvas, Rect, FitToPage);
  // One twentieth of the device's horizontal pixels per inch, and at least 5: 600 dpi gives 30.
  FPrintBusyWidth = std::max(GetDeviceCaps(Canvas->Handle(), LOGPIXELSX) / 20, 5);
}

void TGVDayPlanner::ScalePrintFont(TCanvas* Canvas, const TRect& Rect) {
  TGVBasePlanner::ScalePrintFont(Canvas, Rect);
  // The layout is made for this canvas first; the font stops shrinking at one point, and a
  // page that does not fit then is refused by the layout or the page count.
  InitPrintSettings(Canvas, Rect, true);
  // The layout is redone after each one-point step, so the next check sees the smaller font.
  while (Rect.Bottom < PrintFooterRect().Bottom && PrintFont()->Size() > 1) {
    PrintFont()->SetSize(PrintFont()->Size() - 1);
    InitPrintSettings(Canvas, Rect, true);
  }
}

// A column is PrintColWidth wide from the content edge, so column ACol starts at ACol * pcw. The
// lane space is pcw - (FPrintBusyWidth - m), shared among the lanes. With pcw 300, busy width 30,
// m 5 and 2 lanes, lw is 137, and in left-to-right column 1, lane 1 starts at cr.Left + 437.
void TGVDayPlanner::CalcItemPrintLeftRight(TGVDisplayItem* DisplayItem, int ACol, int& ALeft, int& ARight) {
  const int pcw = PrintColWidth(), m = PrintMargin();
  const TRect& cr = PrintContentRect();
  int lw = pcw - (FPrintBusyWidth - m);
  if (DisplayItem->LaneCount() > 0) lw /= DisplayItem->LaneCount();
  const int s = DisplayItem->Lane() < DisplayItem->LaneEnd() ? DisplayItem->LaneEnd() - DisplayItem->Lane() : 1;
  if (UseRightToLeftAlignment()) {
    ARight = cr.Right - ACol * pcw - lw * DisplayItem->Lane();
    ALeft = ARight - (s * lw - m);
  } else {
    ALeft = cr.Left + ACol * pcw + lw * DisplayItem->Lane();
    ARight = ALeft + s * lw - m;
  }
}

void TGVDayPlanner::GetDisplayItemPrintRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, TRect& Rect,
                                            bool& ExtendsBefore, bool& ExtendsAfter) {
  // An invalid call leaves -1 coordinates and both flags false.
  Rect = TRect{-1, -1, -1, -1};
  ExtendsBefore = ExtendsAfter = false;
  if (!DisplayItem || ACol < 0 || ACol >= Columns()->Count()) return;
  const int m = PrintMargin(), pcw = PrintColWidth();
  if (ARow >= 0) {
    CalcItemPrintLeftRight(DisplayItem, ACol, Rect.Left, Rect.Right);
    const int s = std::max(DisplayItem->StartCell(), 0);
    const int e = std::min(DisplayItem->EndCell(), RowCount() - 1);
    const int top = PrintContentRect().Top, prh = PrintRowHeight();
    // Rows are measured from row 0 at the content top with no scrolling. PrintContent moves the
    // rectangle up by the page's first row.
    Rect.Top = top + s * prh;
    Rect.Bottom = top + (e + 1) * prh - 1;
    ExtendsBefore = DisplayItem->StartCell() < s;
    ExtendsAfter = e < DisplayItem->EndCell();
    return;
  }
  int first = 0, last = 0;
  if (!BandColumns(DisplayItem, ACol, first, last, ExtendsBefore, ExtendsAfter)) return;
  // Band lanes are 4m + text height apart. Sides take a 4m inset only where the item really starts
  // or ends in the run.
  Rect.Top = PrintSubHeaderRect().Top + 2 * m + (4 * m + PrintTextHeight()) * DisplayItem->Lane();
  Rect.Bottom = Rect.Top + 2 * m + PrintTextHeight();
  const TRect& cr = PrintContentRect();
  if (UseRightToLeftAlignment()) {
    Rect.Right = cr.Right - first * pcw - (ExtendsBefore ? 0 : 4 * m);
    Rect.Left = cr.Right - (last + 1) * pcw + (ExtendsAfter ? 0 : 4 * m);
  } else {
    Rect.Left = cr.Left + first * pcw + (ExtendsBefore ? 0 : 4 * m);
    Rect.Right = cr.Left + (last + 1) * pcw - (ExtendsAfter ? 0 : 4 * m);
  }
}

int TGVDayPlanner::PrintRowsBottom(int Page) const {
  const TRect& R = PrintContentRect();
  // The y where the last row ends on this page, clamped to the content rectangle, so the grid
  // stops early on the last page. With 48 rows, first row 40, row height 50 and top 100, it is 500
  // unless R.Bottom is lower.
  const int bottom = R.Top + (RowCount() - PrintFirstRow(Page)) * PrintRowHeight();
  return std::clamp(bottom, R.Top, R.Bottom);
}

void TGVDayPlanner::PrintBar(TCanvas* Canvas, TColor, TColor, TColor, TColor C4, int Page) {
  TCanvas* c = Canvas;
  // The base's frame of the bar, down to the last row.
  TRect frame = PrintBarRect();
  frame.Bottom = PrintRowsBottom(Page);
  // The frame uses whatever pen and brush the canvas already has; the ruler's settings follow.
  c->Rectangle(frame);
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(PrintFont());
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(PrintPenWidth());
  c->Pen()->SetColor(C4);
  // The width of "0" stands as the character width and the pen width as the label inset. Only rows
  // that start above the bar's bottom are drawn.
  DrawRuler(c, PrintBarRect(), PrintFirstRow(Page), PrintRowHeight(), c->TextWidth("0"), PrintPenWidth(), PrintFont(),
            true);
}

void TGVDayPlanner::PrintContent(TCanvas* Canvas, TColor C1, TColor C2, TColor C3, TColor C4, int Page) {
  TCanvas* c = Canvas;
  c->Pen()->SetWidth(PrintPenWidth());
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(C4);
  c->Font()->Assign(PrintFont());
  c->Brush()->SetColor(White);
  c->Brush()->SetStyle(bsSolid);
  // The grid ends with the last row on the last page.
  TRect R = PrintContentRect();
  R.Bottom = PrintRowsBottom(Page);
  const int prh = PrintRowHeight(), pcw = PrintColWidth(), pw = PrintPenWidth(), m = PrintMargin();
  const int f = PrintFirstRow(Page);
  const bool rtl = UseRightToLeftAlignment();
  int spanTop, spanBottom;
  if (FShowActiveTimeOnly) {
    spanTop = R.Top - f * prh;
    spanBottom = R.Top + (FActiveRowCount - f) * prh;
  } else {
    spanTop = R.Top + (FFirstActiveRow - f) * prh;
    spanBottom = R.Top + (FFirstActiveRow + FActiveRowCount - f) * prh;
  }
  const int a = FShowActiveTimeOnly ? FFirstActiveRow : 0;
  const int perHour = RowsPerHour[FTimeScale];
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  for (int d = 0; d < Columns()->Count(); ++d) {
    const TGVPlannerColumn* col = Columns()->Items(d);
    const TColor bg = col->BackColor() == clNone ? BackgroundColor() : col->BackColor();
    const int left = rtl ? R.Right - (d + 1) * pcw : R.Left + d * pcw, right = left + pcw;
    const TRect cells = rtl ? TRect{left, R.Top, right - FPrintBusyWidth, R.Bottom}
                            : TRect{left + FPrintBusyWidth, R.Top, right, R.Bottom};
    const int midTop = std::clamp(spanTop, R.Top, R.Bottom), midBottom = std::clamp(spanBottom, R.Top, R.Bottom);
    if (midTop > R.Top) PaintBackground(c, TRect{cells.Left, R.Top, cells.Right, midTop}, bg, false, false);
    if (midBottom > midTop) PaintBackground(c, TRect{cells.Left, midTop, cells.Right, midBottom}, bg, true, false);
    if (R.Bottom > midBottom) PaintBackground(c, TRect{cells.Left, midBottom, cells.Right, R.Bottom}, bg, false, false);
    // Only rows that fit whole on the page are drawn, and the loop is skipped for a zero row
    // height.
    for (int k = f, top = R.Top; prh > 0 && top + prh <= R.Bottom; ++k, top += prh) {
      const TRect cell{cells.Left, top, cells.Right, top + prh};
      DoDrawCell(c, d, k, cell, false);
      PaintBorder(c, TRect{cell.Left, cell.Bottom - pw, cell.Right, cell.Bottom}, bg, (k + 1 + a) % perHour == 0,
                  false);
    }
    c->Brush()->SetColor(White);
    c->Brush()->SetStyle(bsSolid);
    c->Pen()->SetColor(C4);
    c->Pen()->SetWidth(pw);
    // The busy column is drawn after the cells so it covers them.
    c->Rectangle(rtl ? TRect{right - FPrintBusyWidth, R.Top, right, R.Bottom}
                     : TRect{left, R.Top, left + FPrintBusyWidth, R.Bottom});
    const TGVDisplayItems* list = FItemLists[d].Get();
    for (int n = 0; n < list->Count(); ++n) {
      TGVDisplayItem* di = list->Items(n);
      TGVPlanItem* item = di->PlanItem();
      TRect ir;
      bool before = false, after = false;
      GetDisplayItemPrintRect(di, d, 0, ir, before, after);
      // Item rectangles are built from row 0 and moved up to this page's first row.
      OffsetRect(ir, 0, -f * prh);
      if (ir.Bottom < R.Top - prh || ir.Top > R.Bottom) continue;
      if (DoDrawItem(item, c, ir, before, after, false, false, R)) continue;
      // The item is cut to the page's rows before it is split into busy strip and body.
      TRect clipped = ir;
      clipped.Top = std::max(clipped.Top, R.Top);
      clipped.Bottom = std::min(clipped.Bottom, R.Bottom);
      TRect strip = clipped, body = clipped;
      if (rtl) {
        strip.Left = clipped.Right - FPrintBusyWidth;
        body.Right = strip.Left;
      } else {
        strip.Right = clipped.Left + FPrintBusyWidth;
        body.Left = strip.Right;
      }
      c->Pen()->SetColor(C4);
      c->Brush()->SetColor(White);
      c->Brush()->SetStyle(bsSolid);
      c->Rectangle(strip);
      // The busy part keeps its place relative to the real start and end.
      TRect part = strip;
      if (!before) part.Top = std::max(clipped.Top, ir.Top + static_cast<int>(Trunc(prh * di->StartFraction())));
      if (!after)
        part.Bottom = std::min(clipped.Bottom, ir.Bottom - static_cast<int>(Trunc((1 - di->EndFraction()) * prh)));
      c->Brush()->SetStyle(bsClear);
      BusyRect(c, part, item->BusyStatus());
      c->Brush()->SetStyle(bsClear);
      c->Rectangle(part);
      // Paper gets a flat fill halfway between the item colour and white in place of the screen's
      // gradient, and no selection, hot state or shadow.
      const TColor tint = GetMidColor(ItemColor(item), White);
      c->Brush()->SetColor(tint);
      c->Brush()->SetStyle(bsSolid);
      c->FillRect(body);
      c->Brush()->SetStyle(bsClear);
      c->Rectangle(clipped);
      TRect text = body;
      InflateRect(text, -m, -1);
      PrintItemIcons(c, text, images, item->Icons(), rtl, tint);
      InflateRect(text, 0, -m);
      c->Brush()->SetStyle(bsClear);
      DrawTextA(c->Handle(), item->Title(), text, DrawTextBiDiModeFlags(DT_NOPREFIX | DT_WORDBREAK));
      c->Rectangle(body);
    }
  }
  c->Pen()->SetWidth(pw);
  c->Pen()->SetColor(C4);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(R);
  c->Brush()->SetStyle(bsSolid);
}

void TGVDayPlanner::PrintHeader(TCanvas* Canvas, TColor C1, TColor C2, TColor C3, TColor C4, int Page) {
  TGVBasePlanner::PrintHeader(Canvas, C1, C2, C3, C4, Page);
  const int count = Columns()->Count();
  if (count == 0) return;
  TCanvas* c = Canvas;
  const TRect& R = PrintHeaderRect();
  const int res = Resources()->Count();
  const bool grouped = GroupBy() != grNone && res > 0;
  const bool byDate = GroupBy() == grDate && res > 0;
  const int p = byDate ? res : (GroupBy() == grResource && res > 1 ? FDayCount : count);
  const int n = byDate ? res : count;
  // The layout follows PaintHeader with print metrics. Columns sit at PrintColWidth steps from the
  // header edge through colLeft, and groups are split by plain lines with no resource images.
  const int cw = std::max(c->TextWidth("0"), 1), th = PrintTextHeight(), m = PrintMargin(), pcw = PrintColWidth();
  const char* format = DateFormatFor((R.Width() / n) / cw);
  const bool rtl = UseRightToLeftAlignment();
  const UINT flags = DrawTextBiDiModeFlags(DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
  auto colLeft = [&](int i) { return rtl ? R.Right - (i + 1) * pcw : R.Left + i * pcw; };
  c->Brush()->SetStyle(bsClear);
  TRect dateRow = R;
  if (grouped) dateRow.Top = R.Bottom - (2 * m + th);
  if (!byDate)
    for (int i = 0; i < count; ++i) {
      TRect cap{colLeft(i), dateRow.Top, colLeft(i) + pcw, dateRow.Bottom};
      InflateRect(cap, -m, -m);
      DrawTextA(c->Handle(), FormatDateTime(format, FDate + (i % p)), cap, flags);
    }
  if (grouped) {
    const int groups = byDate ? FDayCount : count / std::max(p, 1);
    for (int j = 0; j < groups; ++j) {
      const int a = j * p, b = std::min((j + 1) * p - 1, count - 1);
      TRect g = rtl ? TRect{colLeft(b), R.Top, colLeft(a) + pcw, R.Top + th + 2 * m}
                    : TRect{colLeft(a), R.Top, colLeft(b) + pcw, R.Top + th + 2 * m};
      const std::string text = byDate ? FormatDateTime(format, FDate + j) : Resources()->Items(j)->Name();
      TRect cap = g;
      InflateRect(cap, -m, -m);
      DrawTextA(c->Handle(), text, cap, flags);
      if (j < groups - 1) {
        InflateRect(g, m, 0);
        const int x = rtl ? g.Left : g.Right;
        c->MoveTo(x, g.Top);
        c->LineTo(x, g.Bottom);
      }
    }
  }
  c->Brush()->SetStyle(bsSolid);
}

void TGVDayPlanner::PrintSubHeader(TCanvas* Canvas, TColor C1, TColor C2, TColor C3, TColor C4, int Page) {
  TGVBasePlanner::PrintSubHeader(Canvas, C1, C2, C3, C4, Page);
  // All-day items are printed only on page 1; later pages show just the timed rows.
  if (Page != 1) return;
  ForEachBandRun([&](int Group, int FirstDay, int Days) { PrintResourceDayItems(Canvas, C4, Group, FirstDay, Days); });
}

void TGVDayPlanner::PrintResourceDayItems(TCanvas* Canvas, TColor LineColor, int Group, int FirstDay, int Days) {
  TCanvas* c = Canvas;
  c->Font()->Assign(PrintFont());
  const bool rtl = UseRightToLeftAlignment();
  const int m = PrintMargin();
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  // Pen and brush are reset for every item because the item before may leave the brush clear.
  // Custom drawing gets the band rectangle, and the default is a flat tint with a one-line title.
  ForEachBandItem(Group, FirstDay, Days, true, [&](TGVPlanItem* item, const TRect& ir, bool before, bool after) {
    c->Brush()->SetColor(White);
    c->Brush()->SetStyle(bsSolid);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(LineColor);
    c->Pen()->SetWidth(PrintPenWidth());
    if (DoDrawItem(item, c, ir, before, after, false, false, PrintSubHeaderRect())) return;
    const TColor tint = GetMidColor(ItemColor(item), White);
    c->Brush()->SetColor(tint);
    c->FillRect(ir);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(ir);
    TRect text = ir;
    InflateRect(text, -m, -m);
    PrintItemIcons(c, text, images, item->Icons(), rtl, tint);
    c->Brush()->SetStyle(bsClear);
    DrawTextA(c->Handle(), item->Title(), text, DrawTextBiDiModeFlags(DT_NOPREFIX));
  });
  c->Brush()->SetStyle(bsSolid);
}
