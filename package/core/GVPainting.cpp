// TGVBasePlanner: Paint with its six default area painters, the planner background and the
// owner-draw hooks.
#include <algorithm>

#include "GVDrawing.h"
#include "GVPlanners.h"

using namespace vcl;

// The six areas are painted in a fixed order, each starting from the control's font and a solid
// brush of its colour. The guard restores the canvas tools afterwards, also when a painter raises.
void TGVBasePlanner::Paint() {
  TCanvas* c = Canvas();
  auto restore = gv::SaveCanvasTools(c);
  // Keeps one painter's changes, such as the header's clear brush or the subheader's white brush,
  // from reaching the next.
  auto reset = [this, c] {
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
  };
  reset();
  PaintHeader(HeaderRect());
  reset();
  PaintSubHeader(SubHeaderRect());
  reset();
  PaintHeaderCorner(HeaderCornerRect());
  reset();
  PaintBar(BarRect());
  reset();
  PaintFooter(FooterRect());
  reset();
  PaintContent(ContentRect());
}

void TGVBasePlanner::FillBackgroundRect(const TRect& Rect) {
  TCanvas* c = Canvas();
  // This colour is used by the unthemed FillRect below.
  c->Brush()->SetColor(Color());
#if GV_HAS_THEMES
  TThemeServices* themes = ThemeServices();
  if (themes->ThemesEnabled()) {
    TThemedElementDetails d = GetBackgroundElementDetails();
    themes->DrawParentBackground(Handle(), c->Handle(), &d, true, &Rect);
    TRect r = ClientRect();
    // Here r becomes the whole window rectangle in client coordinates. With a 2-pixel border and
    // no caption, its top-left is (-2, -2). The element is then drawn to that size and clipped to
    // Rect.
    if (GetBorderElementDetails() == d) {
      // The element reaches under the non-client border.
      GetWindowRect(Handle(), r);
      TPoint tl = ScreenToClient(r.TopLeft()), br = ScreenToClient(r.BottomRight());
      r = TRect{tl.X, tl.Y, br.X, br.Y};
    }
    themes->DrawElement(c->Handle(), d, r, &Rect);
    return;
  }
#endif
  c->FillRect(Rect);
}

void TGVBasePlanner::PaintHeader(const TRect& Rect) {
  TCanvas* c = Canvas();
  FillBackgroundRect(Rect);
  TRect edge = Rect;
  DrawEdge(c->Handle(), edge, BDR_RAISEDINNER, BF_BOTTOM);
  TRect band = Rect;
  // Column captions move to a bottom band one text line plus 7 pixels high, with an etched line on
  // its top. For example, CharHeight 13 gives band.Top = Bottom - 20.
  if (GroupBy() != grNone && Resources()->Count() > 0 && HeaderRows() > 1) {
    // The rows above the caption band hold the views' resource captions.
    band.Top = Rect.Bottom - CharHeight() - 7;
    DrawEdge(c->Handle(), band, EDGE_ETCHED, BF_TOP);
    // Keeps the captions below the etched line.
    band.Top += 1;
  }
  const int count = Columns()->Count();
  if (count == 0) return;
  const bool rtl = UseRightToLeftAlignment();
  TCustomImageList* images = Source() ? Source()->Images() : nullptr;
  // The clear brush lets the caption text keep the background behind it; the guard puts back a
  // solid brush on every exit.
  c->Brush()->SetStyle(bsClear);
  auto solid = ScopeExit([c] { c->Brush()->SetStyle(bsSolid); });
  for (int i = 0; i < count; ++i) {
    TGVPlannerColumn* col = Columns()->Items(i);
    TRect cell{col->Left(), band.Top, col->Right(), band.Bottom};
    // The cell is widened by one pixel on the side where its separator is drawn.
    if (rtl)
      cell.Left -= 1;
    else
      cell.Right += 1;
    const int image = col->ImageIndex();
    // A column with a negative or out-of-range image index, or with no source images, draws no
    // icon.
    if (image >= 0 && images && image < images->Count()) {
      TRect inner = cell;
      InflateRect(inner, -2, -2);
      // The icon is cut to the inset cell's height.
      const int w = images->Width(), h = std::min(images->Height(), inner.Height());
      ImageList_DrawEx(images, image, c->Handle(), rtl ? inner.Right - w : inner.Left, inner.Top, w, h, CLR_NONE,
                       CLR_DEFAULT, ILD_NORMAL);
    }
    // The text is inset by 2 pixels horizontally and 3 vertically. The horizontal inset is undone
    // next, so the separator sits on the cell's side.
    InflateRect(cell, -2, -3);
    DrawTextA(c->Handle(), col->Header(), cell, DrawTextBiDiModeFlags(DT_CENTER | DT_SINGLELINE | DT_NOPREFIX));
    InflateRect(cell, 2, 0);
    // No separator is drawn after the last column.
    if (i < count - 1) DrawEdge(c->Handle(), cell, EDGE_ETCHED, rtl ? BF_LEFT : BF_RIGHT);
  }
}

void TGVBasePlanner::PaintSubHeader(const TRect& Rect) {
  TCanvas* c = Canvas();
  // Width 0 gives one-pixel grey lines.
  c->Pen()->SetWidth(0);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(0x808080);
  FillGradientRect(c, Rect, clBtnFace, clBtnShadow, true);
  const int count = Columns()->Count();
  const TRect& sel = Selection();
  // Columns are filled white only when no item is selected and the selection lies in row -1.
  if (SelectedCount() == 0 && sel.Top == -1) {
    c->Brush()->SetColor(0xFFFFFF);
    c->Brush()->SetStyle(bsSolid);
    // A selection that starts before the first column covers from the first.
    for (int i = std::max(sel.Left, 0); i <= sel.Right && i < count; ++i) {
      TGVPlannerColumn* col = Columns()->Items(i);
      // The bottom pixel row is left with the gradient.
      c->FillRect(TRect{col->Left(), Rect.Top, col->Right(), Rect.Bottom - 1});
    }
  }
  const bool rtl = UseRightToLeftAlignment();
  for (int i = 0; i + 1 < count; ++i) {
    TGVPlannerColumn* col = Columns()->Items(i);
    // The line falls on the last pixel of the column, or on its first pixel in right-to-left
    // layout; there is none after the last column.
    const int x = rtl ? col->Left() : col->Right() - 1;
    c->MoveTo(x, Rect.Top);
    c->LineTo(x, Rect.Bottom);
  }
}

namespace {
// The edge along a side area's inner side: raised on the right, or sunken on the left in a
// right-to-left layout.
void InnerSideEdge(TCanvas* Canvas, const TRect& Rect, bool RightToLeft) {
  TRect r = Rect;
  if (RightToLeft)
    DrawEdge(Canvas->Handle(), r, BDR_SUNKENOUTER, BF_LEFT);
  else
    DrawEdge(Canvas->Handle(), r, BDR_RAISEDINNER, BF_RIGHT);
}
}  // namespace

void TGVBasePlanner::PaintHeaderCorner(const TRect& Rect) {
  FillBackgroundRect(Rect);
  TRect r = Rect;
  DrawEdge(Canvas()->Handle(), r, BDR_RAISEDINNER, BF_BOTTOM);
  InnerSideEdge(Canvas(), Rect, UseRightToLeftAlignment());
}

void TGVBasePlanner::PaintBar(const TRect& Rect) {
  FillBackgroundRect(Rect);
  InnerSideEdge(Canvas(), Rect, UseRightToLeftAlignment());
}

void TGVBasePlanner::PaintContent(const TRect& Rect) {
  TCanvas* c = Canvas();
  const int count = Columns()->Count();
  // Without columns, the whole area gets the planner background.
  if (count == 0) {
    FillBackgroundRect(Rect);
    return;
  }
  for (int i = 0; i < count; ++i) {
    TGVPlannerColumn* col = Columns()->Items(i);
    // Left + 1 leaves the pixel of the previous column's separator alone.
    TRect cell{col->Left() + 1, Rect.Top, col->Right(), Rect.Bottom};
    // clNone means the planner background, themed or plain.
    if (col->BackColor() == clNone) {
      FillBackgroundRect(cell);
    } else {
      c->Brush()->SetColor(col->BackColor());
      c->Brush()->SetStyle(bsSolid);
      c->FillRect(cell);
    }
    // Widened by one pixel so the etched edge falls on the column's right boundary.
    cell.Right += 1;
    DrawEdge(c->Handle(), cell, EDGE_ETCHED, BF_RIGHT);
  }
  // Puts the control colour back after the per-column colours.
  c->Brush()->SetColor(Color());
}

void TGVBasePlanner::PaintFooter(const TRect& Rect) {
  FillBackgroundRect(Rect);
  TRect r = Rect;
  DrawEdge(Canvas()->Handle(), r, EDGE_ETCHED, BF_TOP);
}

// ---------------------------------------------------------------------------------------------
// Owner drawing: a handler that leaves Drawn alone has drawn.

bool TGVBasePlanner::DoDrawItem(TGVPlanItem* Item, TCanvas* ACanvas, const TRect& ItemRect, bool ExtendsBefore,
                                bool ExtendsAfter, bool Selected, bool Highlighted, const TRect& ClipRect) {
  // A false result tells the caller to draw the item itself.
  if (!OnDrawItem) return false;
  // Starts true; the handler sets it to false to ask for the default drawing.
  bool drawn = true;
  // The handler receives copies of the rectangles, never the caller's own.
  const TRect itemRect = ItemRect, clipRect = ClipRect;
  OnDrawItem(this, Item, ACanvas, itemRect, ExtendsBefore, ExtendsAfter, Selected, Highlighted, clipRect, drawn);
  return drawn;
}

bool TGVBasePlanner::DoDrawCell(TCanvas* ACanvas, int ACol, int ARow, const TRect& CellRect, bool Selected) {
  // A false result tells the caller to draw the cell itself.
  if (!OnDrawCell) return false;
  bool drawn = true;
  const TRect cellRect = CellRect;
  OnDrawCell(this, ACanvas, ACol, ARow, cellRect, Selected, drawn);
  return drawn;
}
