// TGVMonthPlanner: painting the header, the resource bar and the day cells with their item
// bars, printing them, and fitting the print font to one page.
#include <algorithm>

#include "GVDrawing.h"
#include "GVMonth.h"
#include "controls/Controls.h"
#include "graphics/ImgList.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

using namespace vcl;

namespace {

// The day number is right-aligned in a single line, with & shown literally.
constexpr UINT DayNumberFormat = DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT NameFormat = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX;

// An item that the view draws as a framed bar: all-day or over more than one cell.
bool FramedBar(TGVDisplayItem* D) { return D->PlanItem()->AllDayEvent() || D->StartCell() != D->EndCell(); }

// The item text format: centred for framed bars whose text fits.
UINT ItemFormat(TCanvas* Canvas, TGVDisplayItem* D, const std::string& Text, const TRect& R) {
  UINT f = DT_NOPREFIX;
  // Text that does not fit, and text of unframed bars, stays at DrawText's default left alignment.
  if (FramedBar(D) && Canvas->TextWidth(Text) <= R.Width()) f |= DT_CENTER;
  return f;
}

// Makes Canvas's font a copy of Font's description turned to run upwards (right to left:
// downwards), with its height set to Height when that is not 0.
void RotateFont(TCanvas* Canvas, TFont* Font, bool RightToLeft, LONG Height) {
  LOGFONTA lf;
  GetObjectA(Font->Handle(), sizeof lf, &lf);
  // Escapement is in tenths of a degree: 900 turns the text to run upwards and 2700 downwards.
  lf.lfEscapement = lf.lfOrientation = RightToLeft ? 2700 : 900;
  // A negative height asks for a character height rather than a cell height, which PrintBar uses
  // to get the print size in device pixels.
  if (Height != 0) lf.lfHeight = Height;
  Canvas->Font()->SetHandle(CreateFontIndirectA(lf));
}

}  // namespace

int TGVMonthPlanner::DayNumber(int Index, bool& InMonth) const {
  InMonth = false;
  // Index is the grid position 0..41. With offset 3, first visible day 28 and a 31-day month,
  // index 1 gives 29 (outside), index 3 gives 1 (inside), and index 34 gives 1 of the next month.
  if (Index < FMonthOffset) return FFirstVisibleDay + Index;
  if (Index >= FMonthOffset + FDaysInMonth) return Index + 1 - (FMonthOffset + FDaysInMonth);
  InMonth = true;
  return Index + 1 - FMonthOffset;
}

bool TGVMonthPlanner::GroupCells(int Group, int& FirstRow, int& FirstCol) const {
  // For a group placed by date only its row moves, and for a group placed by resource only its
  // column moves. Without grouping, both stay 0.
  FirstRow = GroupBy() == grDate && Grouped() ? 6 * Group : 0;
  FirstCol = GroupBy() == grResource && Grouped() ? 7 * Group : 0;
  // False when the group's last column or sixth row does not exist. Resource group 2, for example,
  // needs at least 21 columns, so painting and printing skip groups the grid lacks.
  return FirstCol + 6 < Columns()->Count() && FirstRow + 5 < RowCount();
}

TColor TGVMonthPlanner::GroupColor(int Group) const {
  // A resource without its own colour, or any group without grouping, falls back to the background
  // colour.
  if (Grouped() && Group < Resources()->Count() && Resources()->Items(Group)->Color() != clNone)
    return Resources()->Items(Group)->Color();
  return BackgroundColor();
}

std::string TGVMonthPlanner::DayName(int Column, bool Short) const {
  // Column 0 maps to name index 0 in Sunday-first weeks and index 1 in Monday-first weeks. Column
  // 6 of a Monday-first week wraps: (6 + 1) % 7 = 0.
  const int day = (Column % 7 + (WeekStart() == wsMonday ? 1 : 0)) % 7;
  return Short ? FormatSettings().ShortDayNames[day] : FormatSettings().LongDayNames[day];
}

// --- screen ---

void TGVMonthPlanner::PaintContent(const TRect&) {
  TCanvas* c = Canvas();
  c->Pen()->SetWidth(0);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(0x808080);
  c->Font()->Assign(Font());
  const bool rtl = UseRightToLeftAlignment();
  const bool focused = Focused();
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  for (int g = 0; g < GroupCount(); ++g) {
    int row0 = 0, col0 = 0;
    // Groups without all their cells in the grid are not painted at all.
    if (!GroupCells(g, row0, col0)) continue;
    const TColor color = GroupColor(g);
    for (int r = row0; r < row0 + 6; ++r) {
      c->Pen()->SetColor(0x808080);
      c->Brush()->SetStyle(bsClear);
      const int top = RowTops(r) + ContentRect().Top, bottom = top + RowHeights(r);
      for (int col = col0; col < col0 + 7; ++col) {
        const TGVPlannerColumn* column = Columns()->Items(col);
        const TRect cell{column->Left(), top, column->Right(), bottom};
        // A day is highlighted only while the control has focus and no item is selected.
        const bool selected = SelectedCount() == 0 && focused && IsCellSelected(col, r);
        // When DoDrawCell returns true, the handler has drawn the cell, but the grid lines below
        // are still drawn.
        if (!DoDrawCell(c, col, r, cell, selected)) {
          bool inMonth = false;
          // Week row times 7 plus weekday gives the same grid index in every group, so all groups
          // show the same day numbers.
          const int day = DayNumber((r % 6) * 7 + col % 7, inMonth);
          // inMonth is passed on, so days of the neighbouring months can be painted differently
          // from the shown month.
          PaintBackground(c, cell, color, inMonth, DitherBackground());
          TRect number{cell.Left + 2, cell.Top + 1, cell.Right - 2, cell.Top + 1 + CharHeight()};
          if (selected) {
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(clHighlight);
            c->FillRect(number);
            c->Font()->SetColor(clHighlightText);
          } else {
            c->Brush()->SetStyle(bsClear);
            c->Font()->Assign(Font());
          }
          DrawTextA(c->Handle(), IntToStr(day), number, DrawTextBiDiModeFlags(DayNumberFormat));
        }
        if (col != Columns()->Count() - 1) {
          // The vertical line goes on each cell's trailing edge except the grid's last column; in
          // right-to-left layout that edge is cell.Left.
          const int x = rtl ? cell.Left : cell.Right - 1;
          c->MoveTo(x, top);
          c->LineTo(x, bottom);
        }
        if (r != RowCount() - 1) {
          c->MoveTo(cell.Left, bottom - 1);
          c->LineTo(cell.Right, bottom - 1);
        }
      }
      // The week container of this group and week row. Its bars are positioned through col0, so
      // ItemCells moves them into this group's columns.
      TGVDisplayItems* items = FItemLists->Get(g * 6 + r % 6);
      for (int i = 0; i < items->Count(); ++i) {
        TGVDisplayItem* d = items->Items(i);
        TGVPlanItem* item = d->PlanItem();
        TRect R;
        bool before = false, after = false;
        GetDisplayItemRect(d, col0, r, R, before, after);
        // A bar reaching the row's bottom is not drawn. The "more" marker spans its columns
        // instead, and ItemHitTest ignores the same bars.
        if (R.Bottom >= bottom) {
          DrawMoreBitmap(c, TRect{R.Left, top, R.Right, bottom});
          continue;
        }
        const bool selected = IsItemSelected(item);
        // When DoDrawItem returns true, the default drawing of this item is skipped.
        if (DoDrawItem(item, c, R, before, after, selected, item == HotItem(), ContentRect())) continue;
        c->Font()->Assign(Font());
        c->Pen()->SetColor(clBlack);
        // An unselected, uncoloured timed item within one cell gets no fill and shows only its
        // text.
        if (selected || FramedBar(d) || item->Color() != clNone) {
          c->Brush()->SetStyle(bsSolid);
          if (selected) {
            c->Brush()->SetColor(clHighlight);
            c->Font()->SetColor(clHighlightText);
          } else {
            // Without an item colour, a framed bar is filled white.
            c->Brush()->SetColor(item->Color() == clNone ? TColor(0xFFFFFF) : item->Color());
          }
          if (FramedBar(d))
            c->Rectangle(R);
          else
            c->FillRect(R);
        }
        c->Brush()->SetStyle(bsClear);
        InflateRect(R, -1, -1);
        DrawItemIcons(c, R, images, images ? item->Icons() : nullptr, rtl);
        std::string text = item->Title();
        // The "hh:mm " prefix matches the 6-character lead that GetItemEditRect and ItemHitTest
        // reserve for bars wider than 9 characters.
        if (!item->AllDayEvent() && R.Width() > 9 * CharWidth())
          text = FormatDateTime("hh:mm ", item->StartTime()) + text;
        DrawTextA(c->Handle(), text, R, DrawTextBiDiModeFlags(ItemFormat(c, d, text, R)));
      }
    }
  }
}

void TGVMonthPlanner::PaintBar(const TRect& Rect) {
  TGVBasePlanner::PaintBar(Rect);
  const int n = Resources()->Count();
  // Without resources or a visible bar there is nothing to add to the base's painting.
  if (Rect.Width() <= 0 || n == 0) return;
  TCanvas* c = Canvas();
  const bool rtl = UseRightToLeftAlignment();
  RotateFont(c, Font(), rtl, 0);
  c->Brush()->SetStyle(bsClear);
  TRect t = Rect;
  t.Left += 2;
  t.Right -= 2;
  // The baseline of the rotated name lies one character height in from the bar's reading side,
  // from the left or, in right-to-left layout, from the right.
  const int offset = rtl ? t.Width() - CharHeight() : CharHeight();
  // With baseline and centre alignment, the point given to ExtTextOutA is the baseline position
  // across the bar and the centre of the group's span along it. The old alignment is restored by
  // the ScopeExit, also on an exception.
  const UINT old = SetTextAlign(c->Handle(), TA_BASELINE | TA_CENTER | (rtl ? TA_RTLREADING : 0));
  auto restore = ScopeExit([c, old] { SetTextAlign(c->Handle(), old); });
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  // The loop stops at the first resource whose six rows the grid does not have.
  for (int i = 0; i < n && 6 * i + 5 < RowCount(); ++i) {
    t.Top = RowTops(6 * i) + Rect.Top;
    // The span runs from the top of the group's first row to the bottom of its sixth.
    t.Bottom = RowTops(6 * i + 5) + Rect.Top + RowHeights(6 * i + 5);
    const TGVPlannerResource* res = Resources()->Items(i);
    // An image is drawn only for an index inside the image list.
    if (images && res->ImageIndex() >= 0 && res->ImageIndex() < images->Count())
      images->Draw(c, t.Left, t.Top + 1, res->ImageIndex(), true);
    ExtTextOutA(c->Handle(), t.Left + offset, t.Top + t.Height() / 2, ETO_CLIPPED, &t, res->Name().c_str(),
                static_cast<UINT>(res->Name().size()), nullptr);
    // An etched line separates each group from the next; the last group gets none.
    if (i < n - 1) {
      TRect edge = t;
      DrawEdge(c->Handle(), edge, EDGE_ETCHED, BF_BOTTOM);
    }
  }
}

void TGVMonthPlanner::PaintHeader(const TRect& Rect) {
  TGVBasePlanner::PaintHeader(Rect);
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsClear);
  const int columns = Columns()->Count();
  if (columns == 0) return;
  const bool rtl = UseRightToLeftAlignment();
  // Short names are chosen when each column is 10 characters wide or less. At 700 pixels, 7
  // columns and CharWidth 7, 700 / 49 = 14 gives long names. A CharWidth of 0 or less also gives
  // short names and avoids a division by zero.
  const bool shortNames = CharWidth() <= 0 || Rect.Width() / (columns * CharWidth()) <= 10;
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  // The band is one text line plus 6 pixels. Resource names fill the top band, weekday names the
  // bottom one.
  const int band = CharHeight() + 6;
  if (GroupBy() == grResource && Resources()->Count() > 0) {
    const int n = Resources()->Count();
    // Only resources whose seven columns all exist get a header.
    for (int i = 0; i < n && 7 * i + 6 < columns; ++i) {
      const TGVPlannerColumn *first = Columns()->Items(7 * i), *last = Columns()->Items(7 * i + 6);
      // In right-to-left layout the group's first column is its rightmost, so the span runs from
      // the last column's left to the first column's right.
      TRect cell = rtl ? TRect{last->Left() - 1, Rect.Top, first->Right(), Rect.Top + band}
                       : TRect{first->Left(), Rect.Top, last->Right() + 1, Rect.Top + band};
      TRect image = cell;
      InflateRect(image, -2, -2);
      // The cell is narrowed by 3 pixels top and bottom, so the etched separator does not touch
      // the header's edges.
      cell.Top += 3;
      cell.Bottom -= 3;
      if (i < n - 1) DrawEdge(c->Handle(), cell, EDGE_ETCHED, rtl ? BF_LEFT : BF_RIGHT);
      const TGVPlannerResource* res = Resources()->Items(i);
      if (images && res->ImageIndex() >= 0 && res->ImageIndex() < images->Count()) {
        if (rtl)
          image.Left = image.Right - images->Width();
        else
          image.Right = image.Left + images->Width();
        // The image keeps the image list's width at the reading side and is no taller than the
        // list's height.
        image.Bottom = std::min(image.Bottom, image.Top + images->Height());
        ImageList_DrawEx(images, res->ImageIndex(), c->Handle(), image.Left, image.Top, image.Width(),
                         image.Height(), CLR_NONE, CLR_DEFAULT, ILD_NORMAL);
      }
      cell.Left += 2;
      cell.Right -= 2;
      DrawTextA(c->Handle(), res->Name(), cell, DrawTextBiDiModeFlags(NameFormat));
    }
  }
  for (int col = 0; col < columns; ++col) {
    const TGVPlannerColumn* column = Columns()->Items(col);
    // Weekday names go in the bottom band, for every column, including those of each resource
    // group.
    TRect cell{column->Left(), Rect.Bottom - band + 2, column->Right(), Rect.Bottom - 2};
    DrawTextA(c->Handle(), DayName(col, shortNames), cell, DrawTextBiDiModeFlags(NameFormat));
  }
}

// --- print ---

void TGVMonthPlanner::GetDisplayItemPrintRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, TRect& Rect,
                                              bool& ExtendsBefore, bool& ExtendsAfter) {
  TGVBasePlanner::GetDisplayItemPrintRect(DisplayItem, ACol, ARow, Rect, ExtendsBefore, ExtendsAfter);
  if (!DisplayItem || !IsCellValid(ACol, ARow)) return;
  const int m = PrintMargin(), w = PrintColWidth();
  // Printed rows have a fixed height, unlike the screen's RowTops. With PrintTextHeight 40, margin
  // 5 and lane 1, the bar starts 40 + 50 = 90 below the row top and is 50 high.
  Rect.Top = ARow * PrintRowHeight() + PrintContentRect().Top + PrintTextHeight() +
             (4 * m + PrintTextHeight()) * DisplayItem->Lane();
  Rect.Bottom = Rect.Top + PrintTextHeight() + 2 * m;
  int s = 0, e = 0;
  ItemCells(DisplayItem, ACol, s, e, ExtendsBefore, ExtendsAfter);
  // Closed ends are inset by two margins. With s = 1, e = 3, w = 100 and m = 5, the bar runs from
  // 110 to 390 past the content's left.
  const int before = ExtendsBefore ? 0 : 2 * m, after = ExtendsAfter ? 0 : 2 * m;
  if (UseRightToLeftAlignment()) {
    Rect.Right = PrintContentRect().Right - s * w - before;
    Rect.Left = PrintContentRect().Right - (e + 1) * w + after;
  } else {
    Rect.Left = s * w + PrintContentRect().Left + before;
    Rect.Right = (e + 1) * w + PrintContentRect().Left - after;
  }
}

void TGVMonthPlanner::PrintContent(TCanvas* Canvas, TColor C1, TColor C2, TColor C3, TColor LineColor, int Page) {
  TGVBasePlanner::PrintContent(Canvas, C1, C2, C3, LineColor, Page);
  // The line pen is set again before each cell frame, so whatever the background and the cell
  // drawing leave on the pen does not reach the grid lines.
  auto linePen = [&] {
    Canvas->Pen()->SetWidth(PrintPenWidth());
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(LineColor);
  };
  linePen();
  Canvas->Font()->Assign(PrintFont());
  const bool rtl = UseRightToLeftAlignment();
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  const TRect& area = PrintContentRect();
  const int w = PrintColWidth(), h = PrintRowHeight();
  for (int g = 0; g < GroupCount(); ++g) {
    int row0 = 0, col0 = 0;
    if (!GroupCells(g, row0, col0)) continue;
    const TColor color = GroupColor(g);
    for (int r = row0; r < row0 + 6; ++r) {
      const int top = area.Top + r * h, bottom = top + h;
      for (int col = col0; col < col0 + 7; ++col) {
        // In right-to-left printing, columns are counted from the content's right edge.
        const TRect cell = rtl ? TRect{area.Right - (col + 1) * w, top, area.Right - col * w, bottom}
                               : TRect{area.Left + col * w, top, area.Left + (col + 1) * w, bottom};
        Canvas->Pen()->SetColor(LineColor);
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->Font()->Assign(PrintFont());
        // The print never shows a selection, so cells are passed as unselected.
        if (!DoDrawCell(Canvas, col, r, cell, false)) {
          bool inMonth = false;
          const int day = DayNumber((r % 6) * 7 + col % 7, inMonth);
          // The background is printed without dithering.
          PaintBackground(Canvas, cell, color, inMonth, false);
          TRect number{cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Top + 1 + PrintTextHeight()};
          Canvas->Brush()->SetStyle(bsClear);
          Canvas->Font()->Assign(PrintFont());
          DrawTextA(Canvas->Handle(), IntToStr(day), number, DrawTextBiDiModeFlags(DayNumberFormat));
        }
        Canvas->Brush()->SetStyle(bsClear);
        linePen();
        // Every printed cell is framed completely, rather than with the screen's separator lines.
        Canvas->Rectangle(cell);
      }
      TGVDisplayItems* items = FItemLists->Get(g * 6 + r % 6);
      for (int i = 0; i < items->Count(); ++i) {
        TGVDisplayItem* d = items->Items(i);
        TGVPlanItem* item = d->PlanItem();
        TRect R;
        bool before = false, after = false;
        GetDisplayItemPrintRect(d, col0, r, R, before, after);
        if (R.Bottom >= bottom) continue;  // no room in the row: left out of the print
        auto itemPen = [&] {
          Canvas->Pen()->SetColor(clBlack);
          // Item frames use half the grid's pen width.
          Canvas->Pen()->SetWidth(PrintPenWidth() / 2);
        };
        Canvas->Font()->Assign(PrintFont());
        itemPen();
        // Hook calls from printing pass the item as neither selected nor hot, and pass the print
        // content area as bounds.
        if (DoDrawItem(item, Canvas, R, before, after, false, false, area)) continue;
        // The pen is set again after the hook has declined, since the hook may have drawn on the
        // canvas before returning false.
        itemPen();
        const TColor fill = item->Color() == clNone ? TColor(0xFFFFFF) : item->Color();
        // This is the same fill rule as on screen, without the selection case.
        if (FramedBar(d) || item->Color() != clNone) {
          Canvas->Brush()->SetStyle(bsSolid);
          Canvas->Brush()->SetColor(fill);
          if (FramedBar(d))
            Canvas->Rectangle(R);
          else
            Canvas->FillRect(R);
        }
        Canvas->Brush()->SetStyle(bsClear);
        // The text and icons are inset by the print margin inside the bar.
        InflateRect(R, -PrintMargin(), -PrintMargin());
        PrintItemIcons(Canvas, R, images, item->Icons(), rtl, fill);
        std::string text = item->Title();
        // The time prefix is shown only when the width of a sample "00:00 00" fits, measured in
        // the print font.
        if (!item->AllDayEvent() && Canvas->TextWidth("00:00 00") < R.Width())
          text = FormatDateTime("hh:mm ", item->StartTime()) + text;
        DrawTextA(Canvas->Handle(), text, R, DrawTextBiDiModeFlags(ItemFormat(Canvas, d, text, R)));
      }
    }
  }
}

void TGVMonthPlanner::PrintBar(TCanvas* Canvas, TColor C1, TColor C2, TColor C3, TColor C4, int Page) {
  TGVBasePlanner::PrintBar(Canvas, C1, C2, C3, C4, Page);
  const TRect& bar = PrintBarRect();
  const int n = Resources()->Count();
  if (bar.Width() <= 0 || n == 0) return;
  const bool rtl = UseRightToLeftAlignment();
  // The height is the print font's point size in device pixels, since a point is 1/72 inch. A
  // 10-point font at 600 dots per inch gives -83.
  RotateFont(Canvas, PrintFont(), rtl, -MulDiv(PrintFont()->Size(), GetDeviceCaps(Canvas->Handle(), LOGPIXELSY), 72));
  Canvas->Brush()->SetStyle(bsClear);
  const int offset = rtl ? bar.Width() - PrintTextHeight() : PrintTextHeight();
  const UINT old = SetTextAlign(Canvas->Handle(), TA_BASELINE | TA_CENTER | (rtl ? TA_RTLREADING : 0));
  auto restore = ScopeExit([Canvas, old] { SetTextAlign(Canvas->Handle(), old); });
  for (int i = 0; i < n; ++i) {
    // Each resource spans six printed rows from the bar's top, with no check against the grid's
    // row count.
    const TRect t{bar.Left, bar.Top + 6 * i * PrintRowHeight(), bar.Right, bar.Top + 6 * (i + 1) * PrintRowHeight()};
    const std::string& name = Resources()->Items(i)->Name();
    ExtTextOutA(Canvas->Handle(), t.Left + offset, t.Top + t.Height() / 2, ETO_CLIPPED, &t, name.c_str(),
                static_cast<UINT>(name.size()), nullptr);
    // Each resource's span is framed.
    Canvas->Rectangle(t);
  }
}

void TGVMonthPlanner::PrintHeader(TCanvas* Canvas, TColor C1, TColor C2, TColor C3, TColor C4, int Page) {
  TGVBasePlanner::PrintHeader(Canvas, C1, C2, C3, C4, Page);
  Canvas->Brush()->SetStyle(bsClear);
  const int columns = Columns()->Count();
  if (columns == 0) return;
  const TRect& header = PrintHeaderRect();
  const bool rtl = UseRightToLeftAlignment();
  // The width of "0" stands in for a character width when choosing between short and long weekday
  // names.
  const int m = PrintMargin(), w = PrintColWidth(), zero = Canvas->TextWidth("0");
  const bool shortNames = zero <= 0 || header.Width() / (zero * columns) <= 10;
  // Spans are counted in print columns from the header's left edge, or from its right edge in
  // right-to-left printing.
  auto span = [&](int First, int Count, int Top, int Bottom) {
    return rtl ? TRect{header.Right - (First + Count) * w, Top, header.Right - First * w, Bottom}
               : TRect{header.Left + First * w, Top, header.Left + (First + Count) * w, Bottom};
  };
  if (GroupBy() == grResource && Resources()->Count() > 0) {
    for (int i = 0; i < Resources()->Count(); ++i) {
      // Each resource gets a framed cell across its seven columns at the top of the header.
      TRect cell = span(7 * i, 7, header.Top, header.Top + PrintTextHeight() + 2 * m);
      Canvas->Rectangle(cell);
      InflateRect(cell, -m, -m);
      DrawTextA(Canvas->Handle(), Resources()->Items(i)->Name(), cell, DrawTextBiDiModeFlags(NameFormat));
    }
  }
  for (int col = 0; col < columns; ++col) {
    // Weekday names fill the line above the header's bottom margin, one per column.
    TRect cell = span(col, 1, header.Bottom - (2 * m + PrintTextHeight()) + m, header.Bottom - m);
    DrawTextA(Canvas->Handle(), DayName(col, shortNames), cell, DrawTextBiDiModeFlags(NameFormat));
  }
}

void TGVMonthPlanner::ScalePrintFont(TCanvas* Canvas, const TRect& Rect) {
  // Every printed row shows the week containers of all groups, so all of them count.
  int lanes = 1;
  for (int i = 0; i < FItemLists->Count(); ++i) {
    TGVDisplayItems* c = FItemLists->Get(i);
    // The lane count is the highest found in any week container of any group.
    for (int j = 0; j < c->Count(); ++j) lanes = std::max(lanes, c->Items(j)->LaneCount());
  }
  // Each row needs one line for the day number plus one per lane. With 3 lanes, 6 rows and 1
  // header row, that gives 4*6 + 1 = 25 lines.
  const int lines = (lanes + 1) * RowCount() + HeaderRows();
  // The 1.2 factor leaves line spacing. A height of 3000 with 25 lines gives a limit of 3000 / 30
  // = 100.
  const int limit = static_cast<int>(Trunc(Rect.Height() / (lines * 1.2)));
  Canvas->Font()->Assign(PrintFont());
  // One point is the smallest size the fitting goes down to.
  while (Canvas->TextHeight("0") > limit && PrintFont()->Size() > 1) {
    // The print font shrinks one point at a time, and the canvas takes each new size before the
    // height is measured again.
    PrintFont()->SetSize(PrintFont()->Size() - 1);
    Canvas->Font()->Assign(PrintFont());
  }
}
