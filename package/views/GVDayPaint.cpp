// TGVDayPlanner: the time ruler, the grid with its timed items (drawn off-screen), the day and
// resource captions and the all-day band.
#include <algorithm>

#include "GVConsts.h"
#include "GVDay.h"
#include "graphics/ImgList.h"

using namespace vcl;

namespace {

constexpr TColor Gray = 0x808080;
constexpr TColor White = 0xFFFFFF;

}  // namespace

// The outline is gray, or the highlight colour with a second inner rectangle when selected. A hot
// item gets a glow one pixel further in. The clear brush keeps the item's own fill.
void TGVDayPlanner::FrameItem(TCanvas* Canvas, const TRect& Rect, bool Selected, bool Hot) {
  Canvas->Pen()->SetColor(Selected ? clHighlight : Gray);
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Rectangle(Rect);
  TRect frame = Rect;
  if (Selected) {
    InflateRect(frame, -1, -1);
    Canvas->Rectangle(frame);
  }
  if (Hot) {
    InflateRect(frame, -1, -1);
    DrawGlow(Canvas, frame);
  }
}

// clNone means the item has no colour of its own, and white is used instead.
TColor TGVDayPlanner::ItemColor(const TGVPlanItem* Item) { return Item->Color() == clNone ? White : Item->Color(); }

std::string TGVDayPlanner::RowText(int Row, bool FirstShown) const {
  // In active-only mode, row 0 is the first active row, so a is added back to get the real time of
  // day: m = MinutesPerRow * (Row + a). With 30 minutes per row, row 19 gives 570 minutes, hour 9,
  // and the label "30". Finer scales show only the minutes because DrawRuler prints the hour
  // digits separately in a larger font. On a 12-hour clock the first shown row and noon show the
  // AM or PM text, with the hour only at the hourly scale.
  const int a = FShowActiveTimeOnly ? FFirstActiveRow : 0;
  const int m = MinutesPerRow[FTimeScale] * (Row + a), h = m / 60;
  const int hour12 = h % 12 == 0 ? 12 : h % 12;
  const bool hourly = FTimeScale == ts1Hour, h12 = ActiveClockFormat() == cf12Hours;
  if (h12 && (FirstShown || m == 12 * 60)) {
    const std::string half = LoadResString(h < 12 ? SClockAM : SClockPM);
    return hourly ? Format("%.d %s", {hour12, half}) : half;
  }
  if (hourly) return h12 ? Format("%.d:00", {hour12}) : Format("%.2d:00", {h});
  return Format("%.2d", {m % 60});
}

// A 24-hour clock gives two digits. A 12-hour clock maps 0 and 12 to "12", so 13 gives "1".
std::string TGVDayPlanner::HourText(int Hour) const {
  if (ActiveClockFormat() != cf12Hours) return Format("%.2d", {Hour});
  return Hour % 12 == 0 ? std::string("12") : Format("%.d", {Hour % 12});
}

// Chars is roughly how many characters fit. At 37 or more, full day and month names are used; at
// 25 or more, the short day name with the full month. Below 8 only the day number shows.
const char* TGVDayPlanner::DateFormatFor(int Chars) {
  if (Chars >= 37) return "dddd dd mmmm";
  if (Chars >= 25) return "ddd dd mmmm";
  if (Chars < 8) return "d";
  return "ddd d";
}

// Used for both screen and paper. The first pass labels each row from First and draws its bottom
// separator inward from the ruler's outer edge. A row ends an hour when (i + 1 + a) % perHour ==
// 0; with 4 rows per hour and a = 0, that is rows 3, 7 and 11. At finer scales that line spans the
// ruler less one character, and the others stay short. WholeRowsOnly stops at the first row that
// starts at or below R.Bottom.
void TGVDayPlanner::DrawRuler(TCanvas* C, const TRect& R, int First, int RowH, int CW, int Inset, TFont* BaseFont,
                              bool WholeRowsOnly) {
  const bool hourly = FTimeScale == ts1Hour, rtl = UseRightToLeftAlignment();
  const int tw = hourly ? 7 * CW : 4 * CW;
  const int shortSep = hourly ? 8 * CW : 4 * CW, longSep = hourly ? 8 * CW : R.Width() - CW;
  const int a = FShowActiveTimeOnly ? FFirstActiveRow : 0;
  const int perHour = RowsPerHour[FTimeScale];
  for (int i = First; i < RowCount(); ++i) {
    const int top = R.Top + (i - First) * RowH;
    if (WholeRowsOnly && top >= R.Bottom) break;
    TRect label = rtl ? TRect{R.Left, top, R.Left + tw, top + RowH} : TRect{R.Right - tw, top, R.Right, top + RowH};
    InflateRect(label, 0, -Inset);
    DrawTextA(C->Handle(), RowText(i, i == First), label, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
    const int len = hourly ? shortSep : ((i + 1 + a) % perHour == 0 ? longSep : shortSep);
    const int y = top + RowH - 1;
    C->MoveTo(rtl ? R.Left : R.Right, y);
    C->LineTo(rtl ? R.Left + len : R.Right - len, y);
  }
  // The hourly scale already shows hours in its labels. Finer scales draw the hour at twice the
  // font size, centred over the hour's rows: v = (perHour * RowH - th) / 2. For example, 2 rows of
  // 20 pixels and th 24 give v 8.
  if (hourly) return;
  C->Font()->SetSize(BaseFont->Size() * 2);
  const int boxW = C->TextWidth("00"), th = C->TextHeight("0");
  const int v = (perHour * RowH - th) / 2;
  int firstHour = 0, lastHour = 23;
  // Only the hours that touch active rows are drawn. Each box is moved up by FFirstActiveRow rows
  // because the ruler starts at the first active row.
  if (FShowActiveTimeOnly) {
    firstHour = FFirstActiveRow / perHour;
    lastHour = (FFirstActiveRow + FActiveRowCount - 1) / perHour;
  }
  for (int h = firstHour; h <= lastHour; ++h) {
    int top = (perHour * h - First) * RowH + R.Top + v;
    if (FShowActiveTimeOnly) top -= FFirstActiveRow * RowH;
    TRect box = rtl ? TRect{R.Left + 5 * CW, top, R.Left + 5 * CW + boxW, top + th}
                    : TRect{R.Right - 5 * CW - boxW, top, R.Right - 5 * CW, top + th};
    TRect shown;
    // Boxes wholly outside R are skipped. A box cut at the top draws bottom-aligned in its visible
    // part, so the lower part of the digits stays in place.
    if (!IntersectRect(shown, box, R)) continue;
    UINT flags = DT_SINGLELINE | DT_NOPREFIX | (rtl ? DT_LEFT : DT_RIGHT);
    if (box.Top < shown.Top) flags |= DT_BOTTOM;
    DrawTextA(C->Handle(), HourText(h), shown, flags);
  }
  // The caller's font is restored after the size change above.
  C->Font()->Assign(BaseFont);
}

void TGVDayPlanner::PaintBar(const TRect& R) {
  TGVBasePlanner::PaintBar(R);
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(Font());
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(0);
  c->Pen()->SetColor(clBtnShadow);
  const int rowH = RowHeights(0);
  // Inset 3 pads each row label vertically.
  DrawRuler(c, R, TopRow(), rowH, CharWidth(), 3, Font(), false);
  // visible counts the whole rows that fit, and is 0 for a zero row height. The up marker shows
  // when the view starts after FMinItemEndRow. The down marker shows when the last whole visible
  // row is before FMaxItemStartRow.
  const int visible = rowH > 0 ? ContentRect().Height() / rowH : 0;
  DrawBarMoreBitmaps(c, R, TopRow() > FMinItemEndRow, TopRow() + visible < FMaxItemStartRow,
                     UseRightToLeftAlignment());
}

void TGVDayPlanner::PaintContent(const TRect& R) {
  const int cw = ClientWidth(), chgt = ClientHeight();
  // Everything is drawn off-screen and R is copied to the control at the end. The buffer is
  // resized only when it is narrower than the client or more than 32 pixels wider (the same for
  // height), so small resizes reuse it.
  if (!FPaintBuffer) {
    FPaintBuffer.Reset(New<TBitmap>());
    FPaintBuffer->SetSize(cw + 32, chgt + 32);
  } else {
    TBitmap* b = FPaintBuffer.Get();
    if (b->Width() < cw || b->Width() > cw + 32) b->SetWidth(cw + 32);
    if (b->Height() < chgt || b->Height() > chgt + 32) b->SetHeight(chgt + 32);
  }
  TCanvas* c = FPaintBuffer->Canvas();
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(0);
  c->Pen()->SetColor(Gray);
  c->Font()->Assign(Font());
  c->Brush()->SetColor(White);
  c->Brush()->SetStyle(bsSolid);
  const int rowH = RowHeights(0);
  const bool rtl = UseRightToLeftAlignment();
  // spanTop..spanBottom is the pixel range of the active hours. In active-only mode, row 0 is
  // already the first active row, so the span starts there. Each column clamps the span into R and
  // splits the background into three bands: inactive above, active (true), and inactive below.
  int spanTop, spanBottom;
  if (FShowActiveTimeOnly) {
    spanTop = R.Top - TopRow() * rowH;
    spanBottom = R.Top + (FActiveRowCount - TopRow()) * rowH;
  } else {
    spanTop = R.Top + (FFirstActiveRow - TopRow()) * rowH;
    spanBottom = R.Top + (FFirstActiveRow + FActiveRowCount - TopRow()) * rowH;
  }
  const int a = FShowActiveTimeOnly ? FFirstActiveRow : 0;
  const int perHour = RowsPerHour[FTimeScale];
  const int count = Columns()->Count();
  const TRect& sel = Selection();
  // Cell selection shows only with focus and no selected items. The first selected column starts
  // at sel.Top and the last ends at sel.Bottom. Columns in between fill their whole height, so the
  // selection reads as one run across days. A negative sel.Top (band selection) draws nothing
  // here.
  const bool showSelection = Focused() && SelectedCount() == 0;
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  for (int i = 0; i < count; ++i) {
    const TGVPlannerColumn* col = Columns()->Items(i);
    c->Pen()->SetColor(Gray);
    const TColor bg = col->BackColor() == clNone ? BackgroundColor() : col->BackColor();
    // Six pixels are left on the leading side for the 5-pixel busy column and its 1-pixel divider
    // at bx.
    TRect cells = rtl ? TRect{col->Left(), R.Top, col->Right() - 6, R.Bottom}
                      : TRect{col->Left() + 6, R.Top, col->Right(), R.Bottom};
    const int midTop = std::clamp(spanTop, R.Top, R.Bottom), midBottom = std::clamp(spanBottom, R.Top, R.Bottom);
    if (midTop > R.Top) PaintBackground(c, TRect{cells.Left, R.Top, cells.Right, midTop}, bg, false, DitherBackground());
    if (midBottom > midTop)
      PaintBackground(c, TRect{cells.Left, midTop, cells.Right, midBottom}, bg, true, DitherBackground());
    if (R.Bottom > midBottom)
      PaintBackground(c, TRect{cells.Left, midBottom, cells.Right, R.Bottom}, bg, false, DitherBackground());
    if (showSelection && sel.Left <= i && i <= sel.Right && sel.Top >= 0) {
      const int top = i == sel.Left ? R.Top + (sel.Top - TopRow()) * rowH : R.Top;
      const int bottom = R.Top + ((i == sel.Right ? sel.Bottom : RowCount() - 1) - TopRow() + 1) * rowH;
      TRect s{cells.Left, std::max(top, R.Top), cells.Right, std::min(bottom, R.Bottom)};
      if (s.Bottom > s.Top) {
        c->Brush()->SetColor(clHighlight);
        c->FillRect(s);
      }
    }
    // The busy column.
    c->Brush()->SetColor(White);
    c->Brush()->SetStyle(bsSolid);
    const TRect busy = rtl ? TRect{col->Right() - 5, R.Top, col->Right(), R.Bottom}
                           : TRect{col->Left(), R.Top, col->Left() + 5, R.Bottom};
    c->FillRect(busy);
    const int bx = rtl ? col->Right() - 6 : col->Left() + 5;
    c->MoveTo(bx, R.Top);
    c->LineTo(bx, R.Bottom);
    TRect cell = cells;
    // Each column but the last gives up its trailing pixel, so the gray divider drawn after the
    // cells is not covered.
    if (i < count - 1) {
      if (rtl)
        cell.Left += 1;
      else
        cell.Right -= 1;
    }
    // Rows are drawn until top passes R.Bottom, so a partly visible last row is painted too. The
    // break stops an endless loop when the row height is zero.
    for (int k = TopRow(), top = R.Top; top <= R.Bottom; ++k, top += rowH) {
      cell.Top = top;
      cell.Bottom = top + rowH;
      DoDrawCell(c, i, k, cell, IsCellSelected(i, k));
      PaintBorder(c, TRect{cell.Left, cell.Bottom - 1, cell.Right, cell.Bottom}, bg, (k + 1 + a) % perHour == 0,
                  DitherBackground());
      if (rowH <= 0) break;
    }
    if (i < count - 1) {
      c->Pen()->SetColor(Gray);
      const int x = rtl ? col->Left() : col->Right() - 1;
      c->MoveTo(x, R.Top);
      c->LineTo(x, R.Bottom);
    }
    const TGVDisplayItems* list = FItemLists[i].Get();
    for (int n = 0; n < list->Count(); ++n) {
      TGVDisplayItem* di = list->Items(n);
      TGVPlanItem* item = di->PlanItem();
      TRect ir;
      bool before = false, after = false;
      // Row 0 is enough because every timed row gives the same rectangle. Items more than a row
      // above R or wholly below it are skipped.
      GetDisplayItemRect(di, i, 0, ir, before, after);
      if (ir.Bottom < R.Top - rowH || ir.Top > R.Bottom) continue;
      const bool selected = IsItemSelected(item), hot = item == HotItem();
      // A true result means the item was drawn by custom code, and the default drawing is skipped.
      if (DoDrawItem(item, c, ir, before, after, selected, hot, R)) continue;
      // A 6-pixel busy strip on the leading side is split from the body. Inside the strip, the
      // busy part starts and ends at the item's fractions of its first and last rows. With rowH 20
      // and StartFraction 0.5, its top moves down by 10. The fractions apply only on sides that
      // are not clipped.
      TRect strip = ir, body = ir;
      if (rtl) {
        strip.Left = ir.Right - 6;
        body.Right = strip.Left;
      } else {
        strip.Right = ir.Left + 6;
        body.Left = strip.Right;
      }
      c->Pen()->SetColor(Gray);
      c->Brush()->SetColor(White);
      c->Brush()->SetStyle(bsSolid);
      c->Rectangle(strip);
      TRect part = strip;
      if (!before) part.Top += static_cast<int>(Trunc(rowH * di->StartFraction()));
      if (!after) part.Bottom -= static_cast<int>(Trunc((1 - di->EndFraction()) * rowH));
      c->Brush()->SetStyle(bsClear);
      BusyRect(c, part, item->BusyStatus());
      c->Brush()->SetStyle(bsClear);
      c->Rectangle(part);
      // The body gets a gradient from the item colour to white, then the frame, the icons, the
      // word-wrapped title and a shadow.
      FillGradientRect(c, body, ItemColor(item), White, false);
      FrameItem(c, ir, selected, hot);
      TRect text = body;
      InflateRect(text, -2, -1);
      c->Font()->Assign(Font());
      c->Brush()->SetStyle(bsClear);
      DrawItemIcons(c, text, images, images ? item->Icons() : nullptr, rtl);
      InflateRect(text, 0, -1);
      DrawTextA(c->Handle(), item->Title(), text, DrawTextBiDiModeFlags(DT_NOPREFIX | DT_WORDBREAK));
      DrawShadow(c, ir);
      c->Brush()->SetStyle(bsSolid);
    }
  }
  Canvas()->CopyRect(R, c, R);
}

void TGVDayPlanner::PaintHeader(const TRect& R) {
  TGVBasePlanner::PaintHeader(R);
  const int count = Columns()->Count();
  if (count == 0) return;
  TCanvas* c = Canvas();
  const int res = Resources()->Count();
  const bool grouped = GroupBy() != grNone && res > 0;
  const bool byDate = GroupBy() == grDate && res > 0;
  // p is the number of columns in one date cycle: the resource count by date, FDayCount by
  // resource with two or more resources, and otherwise every column. Each column's date is FDate +
  // i % p. With 2 resources and 3 days by resource, columns 0..5 get day offsets 0, 1, 2, 0, 1, 2.
  const int p = byDate ? res : (GroupBy() == grResource && res > 1 ? FDayCount : count);
  const int n = byDate ? res : count;
  const int cw = std::max(CharWidth(), 1);
  // The date format is chosen from the characters that fit in one share of the width.
  const char* format = DateFormatFor((R.Width() / n) / cw);
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsClear);
  const bool rtl = UseRightToLeftAlignment();
  const UINT flags = DrawTextBiDiModeFlags(DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
  TRect dateRow = R;
  // When grouped, dates take the bottom strip of CharHeight + 6 pixels and group captions take a
  // top strip of the same height.
  if (grouped) dateRow.Top = R.Bottom - (CharHeight() + 6);
  // By date, the group row carries the dates, so no per-column date is drawn.
  if (!byDate)
    for (int i = 0; i < count; ++i) {
      const TGVPlannerColumn* col = Columns()->Items(i);
      TRect cap{col->Left(), dateRow.Top, col->Right(), dateRow.Bottom};
      InflateRect(cap, -2, -3);
      DrawTextA(c->Handle(), FormatDateTime(format, FDate + (i % p)), cap, flags);
    }
  if (!grouped) return;
  const TRect groupRow{R.Left, R.Top, R.Right, R.Top + CharHeight() + 6};
  // By date there is one group per day, each of res columns. By resource there are count / p
  // groups. The last column is clamped to count - 1, and in right-to-left a group runs from its
  // last column on the left to its first column on the right.
  const int groups = byDate ? FDayCount : count / std::max(p, 1);
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  for (int j = 0; j < groups; ++j) {
    const TGVPlannerColumn* a = Columns()->Items(j * p);
    const TGVPlannerColumn* b = Columns()->Items(std::min((j + 1) * p - 1, count - 1));
    TRect g = rtl ? TRect{b->Left(), groupRow.Top, a->Right(), groupRow.Bottom}
                  : TRect{a->Left(), groupRow.Top, b->Right(), groupRow.Bottom};
    std::string text;
    if (byDate) {
      text = FormatDateTime(format, FDate + j);
    } else {
      const TGVPlannerResource* r = Resources()->Items(j);
      text = r->Name();
      // The resource image is drawn at the leading edge only when its index is within the list,
      // and its height is cut to the caption area.
      if (r->ImageIndex() >= 0 && images && r->ImageIndex() < images->Count()) {
        TRect inner = g;
        InflateRect(inner, -2, -2);
        const int w = images->Width(), h = std::min(images->Height(), inner.Height());
        ImageList_DrawEx(images, r->ImageIndex(), c->Handle(), rtl ? inner.Right - w : inner.Left, inner.Top, w, h,
                         CLR_NONE, CLR_DEFAULT, ILD_NORMAL);
      }
    }
    TRect cap = g;
    InflateRect(cap, -2, -3);
    DrawTextA(c->Handle(), text, cap, flags);
    // An etched line sits on the trailing edge between groups, widened by 3 so it falls in the
    // gap. The last group gets none.
    if (j < groups - 1) {
      TRect edge = g;
      InflateRect(edge, 3, 0);
      DrawEdge(c->Handle(), edge, EDGE_ETCHED, rtl ? BF_LEFT : BF_RIGHT);
    }
  }
  c->Brush()->SetStyle(bsSolid);
}

void TGVDayPlanner::PaintSubHeader(const TRect& R) {
  TGVBasePlanner::PaintSubHeader(R);
  // The callback receives a group, a first day and a day count, and paints that run's all-day
  // items.
  ForEachBandRun([this](int Group, int FirstDay, int Days) { PaintResourceDayItems(Group, FirstDay, Days); });
}

// Maps a group and a day back to a screen column, using the layout of GetCellResource. By resource
// it is Group * FDayCount + FirstDay; by date it is Group + res * FirstDay. With 3 resources by
// date, group 1 on day 2 is column 7. It returns -1 when the group has no day list or the column
// is out of range.
int TGVDayPlanner::BandColumn(int Group, int FirstDay) const {
  if (Group >= DayItemListCount()) return -1;
  const int res = Resources()->Count();
  int col = FirstDay;
  if (res > 0 && GroupBy() == grResource) col = Group * FDayCount + FirstDay;
  if (res > 0 && GroupBy() == grDate) col = Group + res * FirstDay;
  return col >= 0 && col < Columns()->Count() ? col : -1;
}

void TGVDayPlanner::PaintResourceDayItems(int Group, int FirstDay, int Days) {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(White);
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(Gray);
  c->Pen()->SetWidth(0);
  c->Font()->Assign(Font());
  const bool rtl = UseRightToLeftAlignment();
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  ForEachBandItem(Group, FirstDay, Days, false, [&](TGVPlanItem* item, const TRect& ir, bool before, bool after) {
    const bool selected = IsItemSelected(item), hot = item == HotItem();
    if (DoDrawItem(item, c, ir, before, after, selected, hot, SubHeaderRect())) return;
    // Band items swap the gradient's colours compared with timed items, and their titles stay on
    // one line.
    FillGradientRect(c, ir, White, ItemColor(item), true);
    FrameItem(c, ir, selected, hot);
    TRect text = ir;
    InflateRect(text, -2, -1);
    c->Brush()->SetStyle(bsClear);
    DrawItemIcons(c, text, images, images ? item->Icons() : nullptr, rtl);
    InflateRect(text, 0, -1);
    DrawTextA(c->Handle(), item->Title(), text, DrawTextBiDiModeFlags(DT_NOPREFIX));
    c->Brush()->SetStyle(bsSolid);
  });
}
