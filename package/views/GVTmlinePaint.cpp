// The timeline planner's painting and printing: the date and time lines of the header, the
// resource names of the bar, and the tinted rows with their cells and item bars.
#include <algorithm>
#include <functional>
#include <utility>

#include "GVConsts.h"
#include "GVTmline.h"
#include "graphics/WinGdi.h"
#include "rtl/DateUtils.h"

using namespace vcl;

namespace {

constexpr TColor Gray = 0x808080;
constexpr TColor DarkGray = 0x404040;
constexpr TColor White = 0xFFFFFF;

// Single-line text, with & shown as itself instead of marking an accelerator.
constexpr UINT SingleLine = DT_SINGLELINE | DT_NOPREFIX;

// Left and right bound of a column.
using TColBounds = std::function<std::pair<int, int>(int)>;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header labels

int TGVTimelinePlanner::LabelStep(TCanvas* Canvas, int W, int G) const {
  if (W <= 0) return 1;
  // Step in columns: the sample text width plus the gap, divided by the column width, plus one.
  // Text 30, gap 4 and column 20 give 34/20 + 1 = 2; a column of 10 gives 4.
  const int w = Canvas->TextWidth(FColTimeSpan == ctDay ? "00" : "00:00");
  int q = (w + G) / W + 1;
  // For time spans an odd step above 1 is raised to even (3 becomes 4), and 30-minute and
  // one-minute columns label at most every second column.
  if (q > 1 && q % 2 == 1 && FColTimeSpan != ctDay) ++q;
  if (q == 1 && (FColTimeSpan == ct30Minutes || FColTimeSpan == ct1Minute)) q = 2;
  return q;
}

std::string TGVTimelinePlanner::TimeLabel(int Col) const {
  const TDateTime t = FStartTime + GetColTimeSpanValue() * Col;
  Word h = 0, m = 0, s = 0, ms = 0, y = 0, mo = 0, d = 0;
  DecodeTime(t, h, m, s, ms);
  DecodeDate(t, y, mo, d);
  // Day columns show the two-digit day number, such as 07.
  if (FColTimeSpan == ctDay) return Format("%.2d", {static_cast<int>(d)});
  const bool minutes = FColTimeSpan == ct1Minute;
  // Columns other than minute ones always read ':00'. Odd 30-minute columns fall on :30, which is
  // why LabelStep keeps their step even.
  std::string x = minutes ? Format(":%.2d", {static_cast<int>(m)}) : std::string(":00");
  int hour = h;
  if (ActiveClockFormat() == cf12Hours) {
    // In 12-hour format, AM/PM is added on column 0 of 30-minute and hour columns and at each 12
    // o'clock; minute columns get it only at :00. Hours 0 and 12 show as 12, and 13 shows as 01.
    if ((Col == 0 && !minutes) || (hour % 12 == 0 && (!minutes || m == 0)))
      x += " " + LoadResString(hour < 12 ? SClockAM : SClockPM);
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  return Format("%.2d%s", {hour, x});
}

int TGVTimelinePlanner::DateBand(int Col, std::string& Text) const {
  const TDateTime t = FStartTime + GetColTimeSpanValue() * Col;
  Word h = 0, m = 0, s = 0, ms = 0, y = 0, mo = 0, d = 0;
  DecodeTime(t, h, m, s, ms);
  DecodeDate(t, y, mo, d);
  // Day columns get one band per month, counting this day and the days left in it: the 20th of a
  // 31-day month gives 12.
  if (FColTimeSpan == ctDay) {
    Text = FormatDateTime("mmmm yyyy", t);
    return DaysInAMonth(y, mo) - d + 1;
  }
  Text = FormatDateTime("dddddd", t);
  // Otherwise the band runs to midnight, with u columns per hour. 30-minute columns at 09:00 give
  // 48 − 18 = 30; one-minute columns at 09:15 give 1440 − 540 − 15 = 885. The minimum of 1 keeps
  // the caller's loop moving.
  const int u = FColTimeSpan == ct30Minutes ? 2 : FColTimeSpan == ct1Minute ? 60 : 1;
  int n = 24 * u - h * u;
  if (FColTimeSpan == ct1Minute) n -= m;
  return std::max(n, 1);
}

namespace {

// The span of K columns from column C; past the last column it runs to the area's edge.
TRect BandRect(int C, int K, int Count, const TColBounds& Bounds, const TRect& Area, bool Rtl, int Top, int Bottom) {
  // A band reaching past the last column, such as Q = 2 starting at the last of 48, runs to the
  // area's edge instead of indexing a missing column.
  const bool toEdge = C + K > Count;
  TRect r{0, Top, 0, Bottom};
  if (Rtl) {
    r.Right = Bounds(C).second;
    r.Left = toEdge ? Area.Left : Bounds(C + K - 1).first;
  } else {
    r.Left = Bounds(C).first;
    r.Right = toEdge ? Area.Right : Bounds(C + K - 1).second;
  }
  return r;
}

}  // namespace

// The time line (every Q-th column) and the date line (bold) of a header in Area, each band
// narrowed by Shrink on both sides. A date wider than its band is left out rather than cut at
// the header's edge or run into the next date.
static void DrawHeaderLines(TGVTimelinePlanner* View, TCanvas* Canvas, const TRect& Area, int Q,
                            const TColBounds& Bounds, std::pair<int, int> TimeLine,
                            std::pair<int, int> DateLine, int Shrink,
                            const std::function<std::string(int)>& Label,
                            const std::function<int(int, std::string&)>& Band) {
  const int count = View->Columns()->Count();
  const bool rtl = View->UseRightToLeftAlignment();
  // Time bands start at columns 0, Q, 2Q, and so on.
  for (int b = 0; b < count; b += Q) {
    TRect r = BandRect(b, Q, count, Bounds, Area, rtl, TimeLine.first, TimeLine.second);
    InflateRect(r, -Shrink, 0);
    DrawTextA(Canvas->Handle(), Label(b), r, View->DrawTextBiDiModeFlags(SingleLine));
  }
  // The bold style stays on the canvas after this returns.
  Canvas->Font()->SetStyle(TFontStyles{fsBold});
  for (int e = 0; e < count;) {
    std::string text;
    // Each date band moves e on by its own length, so the bands tile the columns from 0.
    const int n = Band(e, text);
    TRect r = BandRect(e, n, count, Bounds, Area, rtl, DateLine.first, DateLine.second);
    InflateRect(r, -Shrink, 0);
    if (Canvas->TextWidth(text) <= r.Width())
      DrawTextA(Canvas->Handle(), text, r, View->DrawTextBiDiModeFlags(SingleLine));
    e += n;
  }
}

// ---------------------------------------------------------------------------------------------
// Screen

void TGVTimelinePlanner::PaintHeader(const TRect& Rect) {
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  const TGVPlannerColumn* first = Columns()->Count() > 0 ? Columns()->Items(0) : nullptr;
  // The step comes from the first column's width, with a gap of 4; with no columns every column is
  // labelled.
  const int q = LabelStep(c, first ? first->Right() - first->Left() : 0, 4);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWindow);
  c->FillRect(Rect);
  c->Brush()->SetStyle(bsClear);
  auto bounds = [this](int i) {
    const TGVPlannerColumn* col = Columns()->Items(i);
    return std::make_pair(col->Left(), col->Right());
  };
  // Dates go on the top line and times on the bottom line, each CharHeight + 3 high, with bands
  // inset 2 pixels on each side.
  DrawHeaderLines(
      this, c, Rect, q, bounds, {Rect.Bottom - (CharHeight() + 3), Rect.Bottom},
      {Rect.Top + 3, Rect.Top + CharHeight() + 3}, 2, [this](int b) { return TimeLabel(b); },
      [this](int e, std::string& t) { return DateBand(e, t); });
  TRect edge = Rect;
  DrawEdge(c->Handle(), edge, BDR_RAISEDINNER, BF_BOTTOM);
}

void TGVTimelinePlanner::PaintBar(const TRect& Rect) {
  TGVBasePlanner::PaintBar(Rect);
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  const bool rtl = UseRightToLeftAlignment();
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  for (int i = TopRow(); i < RowCount(); ++i) {
    TRect b = Rect;
    b.Top = Rect.Top + ShownRowTop(i);
    b.Bottom = b.Top + RowHeights(i);
    TRect t = b;
    InflateRect(t, -2, -2);
    // Centres one text line in the row; d is half the spare height and is ignored when the row is
    // too low.
    const int d = (t.Bottom - t.Top - CharHeight()) / 2;
    if (d > 0) t.Top += d;
    if (Grouped()) {
      const TGVPlannerResource* res = Resources()->Items(i);
      // An image is drawn only for an index inside the list. The name then starts 2 pixels past
      // it, on the right for right-to-left.
      if (res->ImageIndex() >= 0 && images && res->ImageIndex() < images->Count()) {
        if (rtl) {
          images->Draw(c, t.Right - images->Width(), t.Top, res->ImageIndex(), true);
          t.Right -= images->Width() + 2;
        } else {
          images->Draw(c, t.Left, t.Top, res->ImageIndex(), true);
          t.Left += images->Width() + 2;
        }
      }
      DrawTextA(c->Handle(), res->Name(), t, DrawTextBiDiModeFlags(SingleLine));
    }
    // Each row gets an etched line below it except the last row when rows auto-size.
    if (i < RowCount() - 1 || !AutoSizeRows()) {
      TRect e = b;
      InflateRect(e, -2, 0);
      e.Bottom += 1;
      DrawEdge(c->Handle(), e, EDGE_ETCHED, BF_BOTTOM);
    }
  }
}

void TGVTimelinePlanner::PaintContent(const TRect& Rect) {
  TCanvas* c = Canvas();
  const bool rtl = UseRightToLeftAlignment();
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  for (int i = TopRow(); i < RowCount(); ++i) {
    TRect rr{Rect.Left, Rect.Top + ShownRowTop(i), Rect.Right, 0};
    rr.Bottom = rr.Top + RowHeights(i);
    // The row tint is the resource's own colour when grouped and set, otherwise the background
    // colour.
    TColor color = BackgroundColor();
    if (Grouped() && Resources()->Items(i)->Color() != clNone) color = Resources()->Items(i)->Color();
    PaintBackground(c, rr, color, true, false);
    for (int j = 0; j < FColCount && j < Columns()->Count(); ++j) {
      const TGVPlannerColumn* col = Columns()->Items(j);
      TRect cr{col->Left(), rr.Top, col->Right(), rr.Bottom};
      // A cell shows as selected only while no item is selected and the control has focus.
      // DoDrawCell runs for every cell, and the highlight fill follows only when it returns false.
      const bool selected = SelectedCount() == 0 && Focused() && IsCellSelected(j, i);
      if (!DoDrawCell(c, j, i, cr, selected) && selected) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clHighlight);
        c->FillRect(cr);
        c->Font()->SetColor(clHighlightText);
      }
      // A 1-pixel strip on the column's trailing screen edge, with none after the last column; the
      // flag is true for columns 1, 3, 5 and so on.
      if (j < Columns()->Count() - 1) {
        TRect strip = cr;
        if (rtl)
          strip.Right = cr.Left + 1;
        else
          strip.Left = cr.Right - 1;
        PaintBorder(c, strip, color, j % 2 == 1, false);
      }
    }
    TGVDisplayItems* list = GetItemLists(i);
    for (int k = 0; k < list->Count(); ++k) {
      TGVDisplayItem* di = list->Items(k);
      TGVPlanItem* item = di->PlanItem();
      TRect ir;
      bool before = false, after = false;
      // Column 0 is passed because the rectangle comes from the item's own cells.
      GetDisplayItemRect(di, 0, i, ir, before, after);
      // A bar reaching the row's bottom does not fit, so the row shows the more-marker across the
      // bar's width instead.
      if (ir.Bottom < rr.Bottom) {
        const bool selected = IsItemSelected(item), hot = item == HotItem();
        // When DoDrawItem returns true, the handler has drawn the item and nothing else is painted
        // for it.
        if (DoDrawItem(item, c, ir, before, after, selected, hot, ContentRect())) continue;
        c->Font()->Assign(Font());
        c->Brush()->SetStyle(bsClear);
        FillGradientRect(c, ir, item->Color() == clNone ? White : item->Color(), White, false);
        // Hot and selected: the glow is inset 2 pixels vertically, drawn only when not resizing,
        // and the border is drawn over it. Hot only: the glow is drawn over the border.
        if (hot && selected) {
          InflateRect(ir, 0, -2);
          if (ResizeMode() == irNone) DrawGlow(c, ir);
          InflateRect(ir, 0, 2);
          DrawItemBorder(c, ir, selected, before, after);
        } else if (hot) {
          DrawItemBorder(c, ir, selected, before, after);
          DrawGlow(c, ir);
        } else {
          DrawItemBorder(c, ir, selected, before, after);
        }
        // Icons and title go inside a 2-pixel inset.
        InflateRect(ir, -2, -2);
        DrawItemIcons(c, ir, images, images ? item->Icons() : nullptr, rtl);
        DrawTextA(c->Handle(), item->Title(), ir, DrawTextBiDiModeFlags(DT_NOPREFIX));
      } else {
        DrawMoreBitmap(c, TRect{ir.Left, rr.Top, ir.Right, rr.Bottom});
      }
    }
    if (i < RowCount() - 1 || !AutoSizeRows()) {
      c->Pen()->SetStyle(psSolid);
      c->Pen()->SetColor(Gray);
      c->Pen()->SetWidth(0);
      c->MoveTo(Rect.Left, rr.Bottom - 1);
      c->LineTo(Rect.Right, rr.Bottom - 1);
    }
  }
  // With auto-sized rows the rows fill the area, so only fixed rows leave space below to fill.
  if (!AutoSizeRows()) {
    // Below the last row; with no row shown the whole area.
    TRect below = Rect;
    if (TopRow() < RowCount()) below.Top = Rect.Top + ShownRowTop(RowCount() - 1) + RowHeights(RowCount() - 1);
    if (!IsRectEmpty(below)) FillBackgroundRect(below);
  }
}

void TGVTimelinePlanner::DrawItemBorder(TCanvas* Canvas, const TRect& Rect, bool Selected, bool ExtendsBefore,
                                        bool ExtendsAfter) {
  // Selected bars get a 2-pixel highlight frame, others a 1-pixel grey one. Top and bottom are
  // always drawn. A side is left open where the item continues past the page, with sides swapped
  // for right-to-left.
  const int w = Selected ? 2 : 1;
  HBRUSH brush = Selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  const bool rtl = UseRightToLeftAlignment();
  const bool leftGoesOn = rtl ? ExtendsAfter : ExtendsBefore, rightGoesOn = rtl ? ExtendsBefore : ExtendsAfter;
  HDC dc = Canvas->Handle();
  FillRect(dc, TRect{Rect.Left, Rect.Top, Rect.Right, Rect.Top + w}, brush);
  FillRect(dc, TRect{Rect.Left, Rect.Bottom - w, Rect.Right, Rect.Bottom}, brush);
  if (!leftGoesOn) FillRect(dc, TRect{Rect.Left, Rect.Top, Rect.Left + w, Rect.Bottom}, brush);
  if (!rightGoesOn) FillRect(dc, TRect{Rect.Right - w, Rect.Top, Rect.Right, Rect.Bottom}, brush);
}

// ---------------------------------------------------------------------------------------------
// Paper

int TGVTimelinePlanner::MaxLanes() const {
  // Starts at 1, so a plan with no items still lays out one lane.
  int lanes = 1;
  for (const auto& list : FItemLists)
    for (int i = 0; i < list->Count(); ++i) lanes = std::max(lanes, list->Items(i)->LaneCount());
  return lanes;
}

// With text height 40 and margin 5 the lane pitch is 55, so two lanes end 110 below the row top
// and 111 is needed. PrintContent skips a bar whose bottom reaches the row's bottom, which is why
// the bottom must lie strictly above it.
int TGVTimelinePlanner::PrintLanesHeight(int Lanes) const {
  // Lane L's bar ends (text height + 3 margins) x (L + 1) below the row's top, and must end
  // above the row's bottom.
  return (PrintTextHeight() + 3 * PrintMargin()) * Lanes + 1;
}

// The base layout, fixed rows high enough for the lanes; raises SPrintRect also for a page
// narrower than its columns, which has no room for them, before anything is drawn.
void TGVTimelinePlanner::InitPrintSettings(TCanvas* Canvas, const TRect& Rect, bool FitToPage) {
  // Auto-sized rows take the base layout unchanged.
  if (AutoSizeRows()) {
    TGVBasePlanner::InitPrintSettings(Canvas, Rect, FitToPage);
  } else {
    // Fixed rows take as many text lines as the printed lanes need, counted afresh for each
    // layout so that rows grown for one print do not stay grown.
    const int lanes = MaxLanes();
    int lines = lanes;
    SetPrintRowLines(lines);
    TGVBasePlanner::InitPrintSettings(Canvas, Rect, FitToPage);
    // At most two extra lines are added, stopping early when an extra line gives no taller row.
    for (int extra = 0; extra < 2 && PrintRowHeight() < PrintLanesHeight(lanes); ++extra) {
      const int before = PrintRowHeight();
      SetPrintRowLines(++lines);
      TGVBasePlanner::InitPrintSettings(Canvas, Rect, FitToPage);
      if (PrintRowHeight() <= before) break;
    }
  }
  // Checked after either layout path.
  if (PrintColWidth() <= 0) throw Exception(SPrintRect);
}

void TGVTimelinePlanner::ScalePrintFont(TCanvas* Canvas, const TRect& Rect) {
  const int lanes = MaxLanes();
  // The lines are set to the lane count here because the auto-sized path of InitPrintSettings does
  // not set them.
  SetPrintRowLines(lanes);
  InitPrintSettings(Canvas, Rect, true);
  // Each smaller size is laid out again; the last layout stays in effect, whether or not the lanes
  // fit at 1 point.
  while (PrintLanesHeight(lanes) > PrintRowHeight() && PrintFont()->Size() > 1) {
    PrintFont()->SetSize(PrintFont()->Size() - 1);
    InitPrintSettings(Canvas, Rect, true);
  }
}

void TGVTimelinePlanner::GetDisplayItemPrintRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, TRect& Rect,
                                                 bool& ExtendsBefore, bool& ExtendsAfter) {
  TGVBasePlanner::GetDisplayItemPrintRect(DisplayItem, ACol, ARow, Rect, ExtendsBefore, ExtendsAfter);
  // ARow is a whole-plan row, not page-relative; PrintContent shifts the result onto its page.
  if (!DisplayItem || ARow < 0 || ARow >= RowCount()) return;
  int s0 = 0, e0 = 0;
  ClipCells(DisplayItem, s0, e0, ExtendsBefore, ExtendsAfter);
  const TRect& pc = PrintContentRect();
  const int w = PrintColWidth();
  if (UseRightToLeftAlignment()) {
    // Columns are all PrintColWidth wide, and the bar is narrowed by half a pen width on each
    // side.
    Rect.Right = pc.Right - s0 * w;
    Rect.Left = pc.Right - (e0 + 1) * w;
  } else {
    Rect.Left = pc.Left + s0 * w;
    Rect.Right = pc.Left + (e0 + 1) * w;
  }
  InflateRect(Rect, -(PrintPenWidth() / 2), 0);
  const int rt = pc.Top + ARow * PrintRowHeight();
  // Same pitch as PrintLanesHeight: 2 margins above lane 0, then text height + 3 margins per lane.
  // Each bar is text height + 1 margin high.
  Rect.Top = rt + 2 * PrintMargin() + (PrintTextHeight() + 3 * PrintMargin()) * DisplayItem->Lane();
  Rect.Bottom = Rect.Top + PrintTextHeight() + PrintMargin();
}

void TGVTimelinePlanner::PrintHeader(TCanvas* Canvas, TColor, TColor, TColor, TColor, int) {
  // The colour and page parameters are not used; every page gets the same white, framed header.
  const int w = PrintColWidth();
  const TRect& hr = PrintHeaderRect();
  const int m = PrintMargin(), th = PrintTextHeight();
  // The gap between labels is two margins.
  const int q = LabelStep(Canvas, w, 2 * m);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(White);
  Canvas->FillRect(hr);
  Canvas->Brush()->SetStyle(bsClear);
  const bool rtl = UseRightToLeftAlignment();
  // Equal-width print columns, counted from the right edge for right-to-left.
  auto bounds = [&](int i) {
    return rtl ? std::make_pair(hr.Right - (i + 1) * w, hr.Right - i * w)
               : std::make_pair(hr.Left + i * w, hr.Left + (i + 1) * w);
  };
  DrawHeaderLines(
      this, Canvas, hr, q, bounds, {hr.Bottom - (th + m), hr.Bottom}, {hr.Top + m, hr.Top + m + th}, m,
      [this](int b) { return TimeLabel(b); }, [this](int e, std::string& t) { return DateBand(e, t); });
  Canvas->Rectangle(hr);
}

void TGVTimelinePlanner::PrintedRows(int Page, int& First, int& Last) const {
  First = PrintFirstRow(Page);
  // Last is one past the page's last row, capped at the row count.
  Last = std::min(RowCount(), First + PrintRowsPerPage());
}

void TGVTimelinePlanner::PrintBar(TCanvas* Canvas, TColor C1, TColor C2, TColor C3, TColor LineColor, int Page) {
  TGVBasePlanner::PrintBar(Canvas, C1, C2, C3, LineColor, Page);
  Canvas->Brush()->SetStyle(bsClear);
  const TRect& pb = PrintBarRect();
  const int m = PrintMargin();
  int first = 0, last = 0;
  PrintedRows(Page, first, last);
  for (int r = first; r < last; ++r) {
    // Rows are placed relative to the page's first row.
    TRect b{pb.Left, pb.Top + (r - first) * PrintRowHeight(), pb.Right, 0};
    b.Bottom = b.Top + PrintRowHeight();
    TRect t = b;
    InflateRect(t, -m, -m);
    const int d = (t.Bottom - t.Top - PrintTextHeight()) / 2;
    if (d > 0) t.Top += d;
    if (Grouped()) DrawTextA(Canvas->Handle(), Resources()->Items(r)->Name(), t, DrawTextBiDiModeFlags(SingleLine));
    // Each row except the plan's last is framed.
    if (r < RowCount() - 1) Canvas->Rectangle(b);
  }
}

void TGVTimelinePlanner::PrintContent(TCanvas* Canvas, TColor, TColor, TColor, TColor LineColor, int Page) {
  const TRect& pc = PrintContentRect();
  const int w = PrintColWidth(), pen = PrintPenWidth(), m = PrintMargin();
  const bool rtl = UseRightToLeftAlignment();
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  int first = 0, last = 0;
  PrintedRows(Page, first, last);
  // Item rectangles are in whole-plan rows; the page shows them from its first row.
  const int shift = first * PrintRowHeight();
  for (int r = first; r < last; ++r) {
    TRect rr{pc.Left, pc.Top + (r - first) * PrintRowHeight(), pc.Right, 0};
    rr.Bottom = rr.Top + PrintRowHeight();
    TColor color = BackgroundColor();
    if (Grouped() && Resources()->Items(r)->Color() != clNone) color = Resources()->Items(r)->Color();
    PaintBackground(Canvas, rr, color, true, false);
    // All FColCount cells are printed at equal width, independent of the screen columns; the
    // border strips are one pen wide.
    for (int j = 0; j < FColCount; ++j) {
      TRect cr = rtl ? TRect{pc.Right - (j + 1) * w, rr.Top, pc.Right - j * w, rr.Bottom}
                     : TRect{pc.Left + j * w, rr.Top, pc.Left + (j + 1) * w, rr.Bottom};
      DoDrawCell(Canvas, j, r, cr, false);
      if (j < Columns()->Count() - 1) {
        TRect strip = cr;
        if (rtl)
          strip.Right = cr.Left + pen;
        else
          strip.Left = cr.Right - pen;
        PaintBorder(Canvas, strip, color, j % 2 == 1, false);
      }
    }
    TGVDisplayItems* list = GetItemLists(r);
    for (int k = 0; k < list->Count(); ++k) {
      TGVDisplayItem* di = list->Items(k);
      TGVPlanItem* item = di->PlanItem();
      TRect ir;
      bool before = false, after = false;
      GetDisplayItemPrintRect(di, 0, r, ir, before, after);
      OffsetRect(ir, 0, -shift);
      // A bar that would reach the row's bottom is left off the paper, with no more-marker.
      if (ir.Bottom >= rr.Bottom) continue;
      if (DoDrawItem(item, Canvas, ir, before, after, false, false, pc)) continue;
      Canvas->Font()->Assign(PrintFont());
      // The fill is halfway between the item colour and white, or plain white for an item without
      // a colour.
      const TColor fill = item->Color() == clNone ? White : GetMidColor(item->Color(), White);
      Canvas->Brush()->SetStyle(bsSolid);
      Canvas->Brush()->SetColor(fill);
      Canvas->FillRect(ir);
      TRect t = ir;
      InflateRect(t, -m, 0);
      PrintItemIcons(Canvas, t, images, item->Icons(), rtl, fill);
      Canvas->Brush()->SetStyle(bsClear);
      DrawTextA(Canvas->Handle(), item->Title(), t, DrawTextBiDiModeFlags(DT_NOPREFIX));
      // Top and bottom edges are always drawn; side edges only where the bar ends on the page.
      Canvas->Pen()->SetWidth(pen);
      Canvas->Pen()->SetColor(DarkGray);
      Canvas->MoveTo(ir.Left, ir.Top);
      Canvas->LineTo(ir.Right - 1, ir.Top);
      Canvas->MoveTo(ir.Left, ir.Bottom);
      Canvas->LineTo(ir.Right - 1, ir.Bottom);
      const bool leftGoesOn = rtl ? after : before, rightGoesOn = rtl ? before : after;
      if (!leftGoesOn) {
        Canvas->MoveTo(ir.Left, ir.Top);
        Canvas->LineTo(ir.Left, ir.Bottom - 1);
      }
      if (!rightGoesOn) {
        Canvas->MoveTo(ir.Right, ir.Top);
        Canvas->LineTo(ir.Right, ir.Bottom - 1);
      }
    }
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(LineColor);
    Canvas->Pen()->SetWidth(pen);
    // Each row is framed in LineColor after its bars are drawn.
    Canvas->Rectangle(pc.Left, rr.Top, pc.Right, rr.Bottom);
  }
}
