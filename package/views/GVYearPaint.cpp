// TGVYearPlanner: painting on screen (the year corner, the month titles, the day cells with
// their bars and numbers) and printing (month titles, cells, bars, the print font's scale).
#include <algorithm>
#include <vector>

#include "GVDrawing.h"
#include "GVYear.h"

using namespace vcl;

namespace {
// The day numbers' font size: four fifths of a size of 8 or more, a smaller size as it is.
int DayNumberSize(int Size) { return Size >= 8 ? Size * 80 / 100 : Size; }
}  // namespace

// Builds the row's title from its month number. When the year does not start in January, the row
// whose month is 1 gets FYear + 1 appended and row 0 gets FYear, so the title shows which year
// each part belongs to. An alternate title, when set, follows on a second line.
std::string TGVYearPlanner::MonthTitle(int Row) const {
  const int m = RowMonth(Row);
  std::string s = FormatSettings().LongMonthNames[m - 1];
  if (FFirstMonth != 1) {
    if (m == 1)
      s += " " + IntToStr(FYear + 1);
    else if (Row == 0)
      s += " " + IntToStr(FYear);
  }
  if (!FAltMonthTitles[Row].empty()) s += "\r\n" + FAltMonthTitles[Row];
  return s;
}

// Shared by screen and paper: RowHeight gives each row's height (per row on screen, one fixed
// height on paper) and Separator draws the line between rows. Only rows below both RowCount() and
// MonthRows are drawn.
template <class H, class S>
void TGVYearPlanner::DrawMonthTitles(TCanvas* Canvas, TRect R, H RowHeight, S Separator) {
  const UINT format = DrawTextBiDiModeFlags(DT_CENTER | DT_NOPREFIX);
  for (int r = 0; r < RowCount() && r < MonthRows; ++r) {
    R.Bottom = R.Top + RowHeight(r);
    const std::string s = MonthTitle(r);
    TRect measure = R;
    // DT_CALCRECT rewrites the rectangle it gets, so the text is measured on a copy and R keeps
    // the row's bounds.
    const int h = DrawTextA(Canvas->Handle(), s, measure, format | DT_CALCRECT);
    TRect t = R;
    const int d = R.Height() - h;
    // Centres the title vertically by shrinking it by half the slack on each side: a 40-pixel row
    // with 14-pixel text gives d = 26 and t shrinks by 13 at top and bottom. Text as tall as the
    // row or taller keeps the full row and starts at its top.
    if (d > 0) InflateRect(t, 0, -(d / 2));
    DrawTextA(Canvas->Handle(), s, t, format);
    // Only between rows: the last row gets no separator.
    if (r < RowCount() - 1) Separator(R);
    R.Top = R.Bottom;
  }
}

// ---------------------------------------------------------------------------------------------
// Screen

void TGVYearPlanner::PaintHeaderCorner(const TRect& Rect) {
  TGVBasePlanner::PaintHeaderCorner(Rect);
  Canvas()->Brush()->SetStyle(bsClear);
  std::string s = IntToStr(FYear);
  // A year that does not start in January spans two calendar years, so the corner shows both,
  // joined by a dash.
  if (FFirstMonth != 1) s += "-" + IntToStr(FYear + 1);
  TRect r = Rect;
  DrawTextA(Canvas()->Handle(), s, r, DrawTextBiDiModeFlags(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX));
}

void TGVYearPlanner::PaintBar(const TRect& Rect) {
  TGVBasePlanner::PaintBar(Rect);
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  DrawMonthTitles(
      c, Rect, [this](int r) { return RowHeights(r); },
      [c](const TRect& R) {
        // Inset one pixel at each side and pushed one pixel below the row, so the etched line lies
        // on the boundary with the next row.
        TRect e{R.Left + 1, R.Top - 1, R.Right - 1, R.Bottom + 1};
        DrawEdge(c->Handle(), e, EDGE_ETCHED, BF_BOTTOM);
      });
}

bool TGVYearPlanner::PaintsSelected(int ACol, int ARow) {
  // A selected cell is highlighted only while the control has focus and SelectedCount() is zero.
  return IsCellSelected(ACol, ARow) && Focused() && SelectedCount() == 0;
}

// Paints each month row in three passes: first the cell backgrounds and borders, then the row's
// items, then the day numbers on top. The canvas font switches between the smaller day-number size
// and the full control font along the way.
void TGVYearPlanner::PaintContent(const TRect& Rect) {
  TCanvas* c = Canvas();
  // Fills out-of-month cells whose column has no colour of its own; it is deleted in the scope
  // exit below.
  HBRUSH plain = CreateSolidBrush(ColorToRGB(Color()));
  // The brush goes and the canvas gets the full-size font back on every path.
  auto restore = ScopeExit([this, c, plain] {
    c->Font()->Assign(Font());
    DeleteObject(plain);
  });
  // For example, a font size of 10 gives 8, 9 gives 7 (integer division of 720 by 100), and 7
  // stays 7.
  const int n = DayNumberSize(Font()->Size());
  c->Font()->SetSize(n);
  const bool rtl = UseRightToLeftAlignment();
  const bool dither = DitherBackground();
  const int cols = Columns()->Count();
  // Bottom lines are drawn on every row but the last, and trailing lines on every column but the
  // last. In right-to-left layout the trailing line is on the left edge. Without dithering the
  // lines are grey whatever colour is passed.
  auto cellBorders = [&](const TRect& R, TColor Color, bool BottomLine, bool TrailingLine) {
    auto strip = [&](const TRect& S) {
      if (dither)
        PaintBorder(c, S, Color, true, true);
      else
        PaintBorder(c, S, 0x808080, true, false);
    };
    if (BottomLine) strip(TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom});
    if (TrailingLine)
      strip(rtl ? TRect{R.Left, R.Top, R.Left + 1, R.Bottom} : TRect{R.Right - 1, R.Top, R.Right, R.Bottom});
  };
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  // Records which cells of the current row DoDrawCell painted itself. Those cells get no day
  // number in the third pass. Each entry is rewritten for every row before it is read.
  std::vector<bool> cellDrawn(static_cast<std::size_t>(cols), false);
  TRect R = Rect;
  for (int r = 0; r < RowCount() && r < MonthRows; ++r) {
    const int first = FFirstColumns[r], length = FMonthLengths[r];
    R.Bottom = R.Top + RowHeights(r);
    // Reset for every row because the item pass below gives the canvas the full-size font.
    c->Font()->SetSize(n);
    const bool bottomLine = r < RowCount() - 1;
    for (int col = 0; col < cols; ++col) {
      const TGVPlannerColumn* column = Columns()->Items(col);
      R.Left = column->Left();
      R.Right = column->Right();
      const bool trailing = col < cols - 1;
      // A column outside first .. first + length - 1 is not a day of this month. For example,
      // first = 3 and length = 30 make columns 3 to 32 days 1 to 30.
      if (col < first || col >= first + length) {
        cellDrawn[col] = DoDrawCell(c, col, r, R, false);
        if (!cellDrawn[col]) {
          if (column->BackColor() == clNone)
            FillRect(c->Handle(), R, plain);
          else if (dither)
            PaintBackground(c, R, Color(), false, true);
          else
            PaintBackground(c, R, cl3DDkShadow, false, false);
        }
        cellBorders(R, Color(), bottomLine, trailing);
      } else {
        const bool selected = PaintsSelected(col, r);
        cellDrawn[col] = DoDrawCell(c, col, r, R, selected);
        if (selected) {
          c->Brush()->SetColor(clHighlight);
          c->Brush()->SetStyle(bsSolid);
          if (!cellDrawn[col]) c->FillRect(R);
          c->Font()->SetColor(clHighlightText);
        } else {
          if (!cellDrawn[col]) PaintBackground(c, R, BackgroundColor(), column->BackColor() == clNone, dither);
          c->Font()->SetColor(Font()->Color());
        }
        cellBorders(R, BackgroundColor(), bottomLine, trailing);
      }
    }
    c->Font()->Assign(Font());
    c->Brush()->SetStyle(bsClear);
    // Item rectangles are asked for with column 0 and row r. The item's own columns come from its
    // display data, not from a cell.
    TGVDisplayItems* items = FMonthItems[r];
    for (int i = 0; i < items->Count(); ++i) {
      TGVDisplayItem* d = items->Items(i);
      TGVPlanItem* item = d->PlanItem();
      TRect ir;
      bool before = false, after = false;
      GetDisplayItemRect(d, 0, r, ir, before, after);
      c->Font()->Assign(Font());
      c->Brush()->SetStyle(bsClear);
      // An item that would reach below the row is not drawn. A "more" marker is drawn instead,
      // over the item's width and the full height of the row.
      if (R.Bottom < ir.Bottom) {
        DrawMoreBitmap(c, TRect{ir.Left, R.Top, ir.Right, R.Bottom});
        continue;
      }
      const bool selected = IsItemSelected(item), hot = item == HotItem();
      // A true result from DoDrawItem means the item was drawn by the handler, so the default
      // drawing is skipped.
      if (DoDrawItem(item, c, ir, before, after, selected, hot, ContentRect())) continue;
      FillGradientRect(c, ir, item->Color() == clNone ? TColor(0xFFFFFF) : item->Color(), 0xFFFFFF, false);
      // A plain item gets its border only. A hot selected item gets its border, plus a glow inset
      // two pixels vertically when no resize is in progress. A hot unselected item gets its border
      // with the glow over it.
      if (!hot) {
        DrawItemBorder(c, ir, selected, before, after);
      } else if (selected) {
        InflateRect(ir, 0, -2);
        if (ResizeMode() == irNone) DrawGlow(c, ir);
        InflateRect(ir, 0, 2);
        DrawItemBorder(c, ir, selected, before, after);
      } else {
        DrawItemBorder(c, ir, selected, before, after);
        DrawGlow(c, ir);
      }
      InflateRect(ir, -2, -1);
      DrawItemIcons(c, ir, images, images ? item->Icons() : nullptr, rtl);
      InflateRect(ir, 0, -1);
      DrawTextA(c->Handle(), item->Title(), ir, DrawTextBiDiModeFlags(DT_NOPREFIX));
    }
    // Day numbers go last, so backgrounds and items never cover them. Columns past the column
    // count and cells a handler drew are skipped.
    c->Font()->SetSize(n);
    for (int day = 1; day <= length; ++day) {
      const int col = first + day - 1;
      if (col >= cols || cellDrawn[col]) continue;
      const TGVPlannerColumn* column = Columns()->Items(col);
      c->Font()->SetColor(PaintsSelected(col, r) ? clHighlightText : Font()->Color());
      // The number takes a strip FDayNumberHeight tall at the top of the cell. The
      // alternate-calendar text, when present, fills the rest of the cell, right-aligned.
      TRect nr{column->Left(), R.Top, column->Right(), R.Top + FDayNumberHeight};
      DrawTextA(c->Handle(), IntToStr(day), nr, DT_SINGLELINE | DT_NOPREFIX);
      // Alternate texts are stored column by column: the entry for column col and row r sits at
      // col * MonthRows + r.
      const std::string& alt = FAltCellTexts[col * MonthRows + r];
      if (AlternateCalendar() && !alt.empty()) {
        nr.Top = R.Top + FDayNumberHeight;
        nr.Bottom = R.Bottom;
        DrawTextA(c->Handle(), alt, nr, DrawTextBiDiModeFlagsReadingOnly() | DT_RIGHT | DT_NOPREFIX);
      }
    }
    R.Top = R.Bottom;
  }
}

void TGVYearPlanner::DrawItemBorder(TCanvas* Canvas, const TRect& Rect, bool Selected, bool ExtendsBefore,
                                    bool ExtendsAfter) {
  // A selected item gets a two-pixel highlight border and any other item a one-pixel grey one.
  // Stock and system-colour brushes are not deleted after use.
  const int w = Selected ? 2 : 1;
  HBRUSH brush = Selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  const bool rtl = UseRightToLeftAlignment();
  // An item that continues into another row has no side line there. ExtendsBefore and ExtendsAfter
  // are swapped onto left and right in right-to-left layout.
  const bool leftLine = rtl ? !ExtendsAfter : !ExtendsBefore;
  const bool rightLine = rtl ? !ExtendsBefore : !ExtendsAfter;
  HDC dc = Canvas->Handle();
  FillRect(dc, TRect{Rect.Left, Rect.Top, Rect.Right, Rect.Top + w}, brush);
  FillRect(dc, TRect{Rect.Left, Rect.Bottom - w, Rect.Right, Rect.Bottom}, brush);
  if (leftLine) FillRect(dc, TRect{Rect.Left, Rect.Top, Rect.Left + w, Rect.Bottom}, brush);
  if (rightLine) FillRect(dc, TRect{Rect.Right - w, Rect.Top, Rect.Right, Rect.Bottom}, brush);
}

// ---------------------------------------------------------------------------------------------
// Paper

void TGVYearPlanner::ScalePrintFont(TCanvas* Canvas, const TRect& Rect) {
  // Shrinks the print font so the deepest stack of items fits in a row. lanes is the largest lane
  // count in any month, and at least 1. For example, a height of 2000 with 2 lanes gives 2000 /
  // (((2.7 * 12) + 1) * 1.4) = 2000 / 46.76, so h = 42. The loop changes PrintFont() itself, not
  // only the canvas's copy, so later printing uses the smaller size.
  int lanes = 1;
  for (TGVDisplayItems* items : FMonthItems)
    for (int i = 0; i < items->Count(); ++i) lanes = std::max(lanes, items->Items(i)->LaneCount());
  const int h = static_cast<int>(Trunc(Rect.Height() / (((lanes + 0.7) * 12 + 1) * 1.4)));
  TFont* font = PrintFont();
  Canvas->Font()->Assign(font);
  // A page too low for any size stops at one point.
  while (Canvas->TextHeight("0") > h && font->Size() > 1) {
    font->SetSize(font->Size() - 1);
    Canvas->Font()->Assign(font);
  }
}

void TGVYearPlanner::PrintBar(TCanvas* Canvas, TColor ContentColor, TColor HeaderColor, TColor HeaderTextColor,
                              TColor LineColor, int Page) {
  TGVBasePlanner::PrintBar(Canvas, ContentColor, HeaderColor, HeaderTextColor, LineColor, Page);
  Canvas->Brush()->SetStyle(bsClear);
  // On paper every row has the same height, and the separator is a line along the bottom of each
  // row but the last.
  DrawMonthTitles(
      Canvas, PrintBarRect(), [this](int) { return PrintRowHeight(); },
      [Canvas](const TRect& R) { Canvas->Polyline({TPoint{R.Left, R.Bottom}, TPoint{R.Right - 1, R.Bottom}}); });
}

void TGVYearPlanner::PrintContent(TCanvas* Canvas, TColor ContentColor, TColor HeaderColor, TColor HeaderTextColor,
                                  TColor LineColor, int Page) {
  TGVBasePlanner::PrintContent(Canvas, ContentColor, HeaderColor, HeaderTextColor, LineColor, Page);
  TFont* font = PrintFont();
  // Day numbers print at 70% of the print font, truncated: 10 gives 7. The height measured at that
  // size is kept in FPrintDayNumberHeight, which GetDisplayItemPrintRect uses to place items, so
  // it has to be set before the items are laid out.
  const int np = static_cast<int>(Trunc(font->Size() * 0.7));
  Canvas->Font()->SetSize(np);
  FPrintDayNumberHeight = Canvas->TextHeight("0");
  Canvas->Font()->Assign(font);
  const TRect& area = PrintContentRect();
  const int colWidth = PrintColWidth(), margin = PrintMargin();
  const bool rtl = UseRightToLeftAlignment();
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  for (int r = 0; r < RowCount() && r < MonthRows; ++r) {
    TRect R{0, area.Top + r * PrintRowHeight(), 0, area.Top + (r + 1) * PrintRowHeight()};
    for (int col = 0; col < Columns()->Count(); ++col) {
      // Every column is PrintColWidth() wide, counted from the area's right edge in right-to-left
      // layout and from its left edge otherwise.
      if (rtl) {
        R.Right = area.Right - col * colWidth;
        R.Left = R.Right - colWidth;
      } else {
        R.Left = area.Left + col * colWidth;
        R.Right = R.Left + colWidth;
      }
      const TGVPlannerColumn* column = Columns()->Items(col);
      if (!DoDrawCell(Canvas, col, r, R, false)) {
        if (IsCellValid(col, r)) {
          PaintBackground(Canvas, R, BackgroundColor(), column->BackColor() == clNone, false);
          TRect t = R;
          InflateRect(t, -margin, -margin);
          Canvas->Brush()->SetStyle(bsClear);
          Canvas->Font()->Assign(font);
          Canvas->Font()->SetSize(np);
          // The day number is the column's offset from the month's first column plus one. For
          // example, with FFirstColumns[r] = 3, column 5 prints 3.
          DrawTextA(Canvas->Handle(), IntToStr(col - FFirstColumns[r] + 1), t, DT_NOPREFIX);
          const std::string& alt = FAltCellTexts[col * MonthRows + r];
          if (AlternateCalendar() && !alt.empty()) {
            Canvas->Font()->SetColor(HeaderTextColor);
            t.Top += FPrintDayNumberHeight;
            DrawTextA(Canvas->Handle(), alt, t, DrawTextBiDiModeFlagsReadingOnly() | DT_RIGHT | DT_NOPREFIX);
          }
          Canvas->Font()->Assign(font);
        } else if (column->BackColor() != clNone) {
          // An invalid cell is greyed only when its column has a colour of its own. Otherwise it
          // stays as the base printing left it.
          PaintBackground(Canvas, R, 0x808080, true, false);
        }
      }
      Canvas->Brush()->SetStyle(bsClear);
      Canvas->Pen()->SetStyle(psSolid);
      Canvas->Pen()->SetColor(LineColor);
      Canvas->Pen()->SetWidth(PrintPenWidth());
      // The cell outline is drawn for every cell, including those a handler drew.
      Canvas->Rectangle(R);
    }
    TGVDisplayItems* items = FMonthItems[r];
    for (int i = 0; i < items->Count(); ++i) {
      TGVDisplayItem* d = items->Items(i);
      TGVPlanItem* item = d->PlanItem();
      TRect ir;
      bool before = false, after = false;
      GetDisplayItemPrintRect(d, 0, r, ir, before, after);
      // An item that does not fit in the row is left out on paper, with no marker. R still holds
      // this row's top and bottom.
      if (ir.Bottom > R.Bottom) continue;
      Canvas->Font()->Assign(font);
      if (DoDrawItem(item, Canvas, ir, before, after, false, false, area)) continue;
      // Paper gets a flat fill halfway between the item colour and white instead of the screen's
      // gradient. The same colour is passed to PrintItemIcons as the icons' background.
      const TColor fill = GetMidColor(item->Color() == clNone ? TColor(0xFFFFFF) : item->Color(), 0xFFFFFF);
      Canvas->Brush()->SetColor(fill);
      Canvas->Brush()->SetStyle(bsSolid);
      Canvas->FillRect(ir);
      Canvas->Pen()->SetWidth(PrintPenWidth() / 2);
      Canvas->Pen()->SetColor(0x404040);
      auto line = [Canvas](int X1, int Y1, int X2, int Y2) { Canvas->Polyline({TPoint{X1, Y1}, TPoint{X2, Y2}}); };
      line(ir.Left, ir.Top, ir.Right - 1, ir.Top);
      line(ir.Left, ir.Bottom, ir.Right - 1, ir.Bottom);
      // As on screen, a side line is left out where the item continues into another row, swapped
      // in right-to-left layout.
      const bool leftLine = rtl ? !after : !before, rightLine = rtl ? !before : !after;
      if (leftLine) line(ir.Left, ir.Top, ir.Left, ir.Bottom - 1);
      if (rightLine) line(ir.Right, ir.Top, ir.Right, ir.Bottom - 1);
      InflateRect(ir, -margin, -margin);
      PrintItemIcons(Canvas, ir, images, item->Icons(), rtl, fill);
      Canvas->Brush()->SetStyle(bsClear);
      DrawTextA(Canvas->Handle(), item->Title(), ir, DrawTextBiDiModeFlags(DT_NOPREFIX));
    }
  }
}

void TGVYearPlanner::GetDisplayItemPrintRect(TGVDisplayItem* DisplayItem, int ACol, int ARow, TRect& Rect,
                                             bool& ExtendsBefore, bool& ExtendsAfter) {
  TGVBasePlanner::GetDisplayItemPrintRect(DisplayItem, ACol, ARow, Rect, ExtendsBefore, ExtendsAfter);
  // For a null item or a row outside 0 .. MonthRows - 1, the base class's rectangle stands
  // unchanged.
  if (!DisplayItem || ARow < 0 || ARow >= MonthRows) return;
  const TRect& area = PrintContentRect();
  const int colWidth = PrintColWidth(), margin = PrintMargin();
  const int y = area.Top + ARow * PrintRowHeight();
  int s = 0, e = 0;
  // ItemColumns gives the first and last columns, s and e, that the item covers in this row. The
  // rectangle spans both, inclusive.
  ItemColumns(DisplayItem, ARow, s, e, ExtendsBefore, ExtendsAfter);
  if (UseRightToLeftAlignment()) {
    Rect.Right = area.Right - s * colWidth;
    Rect.Left = area.Right - (e + 1) * colWidth;
    // An item that starts or ends in this row is inset 2 * margin at that end, so it stays clear
    // of the cell lines.
    if (!ExtendsBefore) Rect.Right -= 2 * margin;
    if (!ExtendsAfter) Rect.Left += 2 * margin;
  } else {
    Rect.Left = area.Left + s * colWidth;
    Rect.Right = area.Left + (e + 1) * colWidth;
    if (!ExtendsBefore) Rect.Left += 2 * margin;
    if (!ExtendsAfter) Rect.Right -= 2 * margin;
  }
  Rect.Left += PrintPenWidth() / 2;
  Rect.Right -= PrintPenWidth() / 2;
  // Items sit below the day number, one lane every 4 * margin + PrintTextHeight() down. For
  // example, with margin 2, text height 20, day-number height 15 and lane 1: Top = y + 15 + 4 + 28
  // = y + 47 and Bottom = Top + 24. With an alternate calendar, a further 15 is added.
  Rect.Top = y + FPrintDayNumberHeight + 2 * margin + (4 * margin + PrintTextHeight()) * DisplayItem->Lane();
  if (AlternateCalendar()) Rect.Top += FPrintDayNumberHeight;
  Rect.Bottom = Rect.Top + PrintTextHeight() + 2 * margin;
}
