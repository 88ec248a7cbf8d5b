// TGVBasePlanner: the six display areas, the column bounds, the rows, TopRow and the vertical
// scroll bar.
#include <algorithm>

#include "GVConsts.h"
#include "GVPlanners.h"
#include "rtl/Lifetime.h"

using namespace vcl;

namespace {

// Splits Total into Count parts, each the rest over the parts left rounded half to even, so
// that the parts add up to Total exactly.
template <class F> void Split(int Total, int Count, F Part) {
  int remaining = Total;
  for (int i = 0; i < Count; ++i) {
    int w = static_cast<int>(Round(static_cast<double>(remaining) / (Count - i)));
    remaining -= w;
    Part(i, w);
  }
}

void CheckCount(int Value) {
  if (Value < 0) throw Exception(SPositiveValueError);
}

// Lines of text, each with its padding of 6 pixels; 0 without lines.
int LinesHeight(int Lines, int CharHeight) { return Lines > 0 ? Lines * (CharHeight + 6) : 0; }

}  // namespace

void TGVBasePlanner::CalcCharSize() {
  TEXTMETRICA tm;
  {
    HDC dc = GetDC(nullptr);
    auto release = ScopeExit([dc] { ReleaseDC(nullptr, dc); });
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    auto restore = ScopeExit([dc, old] { SelectObject(dc, old); });
    GetTextMetricsA(dc, tm);
  }
  FCharHeight = tm.tmHeight;
  FCharWidth = tm.tmAveCharWidth;
}

void TGVBasePlanner::CalcAreaSizes() {
  CalcCharSize();
  FHeaderHeight = LinesHeight(FHeaderRows, FCharHeight);
  FFooterHeight = LinesHeight(FFooterRows, FCharHeight);
  FBarWidth = FBarCols > 0 ? FBarCols * FCharWidth + 6 : 0;
  FSubHeaderHeight = FSubHeaderRows > 0 ? LinesHeight(FSubHeaderRows, FCharHeight) + 8 : 0;
  CalcDisplayRects();
}

void TGVBasePlanner::CalcDisplayRects() {
  if (!HandleAllocated()) return;
  const TRect c = ClientRect();
  const int bw = FBarWidth, hh = FHeaderHeight, sh = FSubHeaderHeight, fh = FFooterHeight;
  const int top = c.Top + hh + sh, bottom = c.Bottom - fh;
  const bool rtl = UseRightToLeftAlignment();
  // The bar side and the content side of the client width.
  const int barLeft = rtl ? c.Right - bw : c.Left, barRight = rtl ? c.Right : c.Left + bw;
  const int mainLeft = rtl ? c.Left : c.Left + bw, mainRight = rtl ? c.Right - bw : c.Right;
  FHeaderRect = TRect{mainLeft, c.Top, mainRight, c.Top + hh};
  FSubHeaderRect = TRect{mainLeft, c.Top + hh, mainRight, top};
  FHeaderCornerRect = TRect{barLeft, c.Top, barRight, top};
  FContentRect = TRect{mainLeft, top, mainRight, bottom};
  FBarRect = TRect{barLeft, top, barRight, bottom};
  FFooterRect = TRect{c.Left, bottom, c.Right, c.Bottom};
  int offset = 0;
  Split(FContentRect.Width(), FColumns->Count(), [&](int i, int w) {
    TGVPlannerColumn* col = FColumns->Items(i);
    if (rtl) {
      col->SetRight(FContentRect.Right - offset);
      col->SetLeft(col->Right() - w);
    } else {
      col->SetLeft(FContentRect.Left + offset);
      col->SetRight(col->Left() + w);
    }
    offset += w;
  });
  DisplayRectsChanged();
}

void TGVBasePlanner::AdjustRowHeights() {
  // One height and one top per row.
  GV_ASSERT(FRowHeights.size() == FRowTops.size() && FRowHeights.size() == static_cast<std::size_t>(std::max(FRowCount, 0)));
  if (FAutoSizeRows) {
    Split(FContentRect.Height(), FRowCount, [&](int i, int h) { FRowHeights[static_cast<std::size_t>(i)] = h; });
  } else {
    CalcCharSize();
    int h = FRowHeight > 0 ? FRowHeight : FCharHeight + 6;
    std::fill(FRowHeights.begin(), FRowHeights.end(), h);
  }
  for (std::size_t i = 0; i < FRowTops.size(); ++i) FRowTops[i] = i == 0 ? 0 : FRowTops[i - 1] + FRowHeights[i - 1];
  SetTopRow(FTopRow);
}

int TGVBasePlanner::PageRows() const {
  if (FRowCount <= 0) return 0;
  GV_ASSERT(!FRowHeights.empty());
  if (FRowHeights[0] <= 0) return 0;
  return std::max(0, FContentRect.Height() / FRowHeights[0]);
}

void TGVBasePlanner::SetTopRow(int Value) {
  if (FAutoSizeRows) {
    FTopRow = 0;
  } else {
    int last = FRowCount - PageRows();
    FTopRow = std::max(0, std::min(Value, last));
  }
  CalcScrollBars();
  if (HandleAllocated()) {
    InvalidateRect(Handle(), &FContentRect, false);
    InvalidateRect(Handle(), &FBarRect, false);
  }
}

void TGVBasePlanner::CalcScrollBars() {
  if (!HandleAllocated()) return;
  TScrollInfo si;
  si.fMask = SIF_ALL;
  if (!FAutoSizeRows && FRowCount > 0) {
    si.nMin = 0;
    si.nMax = FRowCount - 1;
    si.nPage = static_cast<UINT>(PageRows());
    si.nPos = FTopRow;
    si.nTrackPos = FTopRow;
  }
  SetScrollInfo(Handle(), SB_VERT, si, true);
}

void TGVBasePlanner::WMVScroll(TWMScroll& Message) {
  // A page is at least one row, so that paging always moves.
  const int page = std::max(1, PageRows());
  CloseEditor(true);
  int row = FTopRow;
  switch (Message.ScrollCode()) {
    case SB_LINEUP: row = FTopRow - 1; break;
    case SB_LINEDOWN: row = FTopRow + 1; break;
    case SB_PAGEUP: row = FTopRow - page; break;
    case SB_PAGEDOWN: row = FTopRow + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The message carries 16 bits. While the user drags the bar's thumb, its 32-bit track
      // position stands for them when it ends in the same bits; a message sent by code (or
      // without a window, which scrolling does not need) goes by its own position.
      row = Message.Pos();
      TScrollInfo si;
      si.fMask = SIF_TRACKPOS;
      if (HandleAllocated() && ScrollBarTracking(Handle(), SB_VERT) && GetScrollInfo(Handle(), SB_VERT, si) &&
          static_cast<Word>(si.nTrackPos) == static_cast<Word>(row))
        row = si.nTrackPos;
      break;
    }
    default: break;
  }
  SetTopRow(row);
  Message.Result = 0;
}

void TGVBasePlanner::WMSize(TWMSize& Message) {
  TCustomControl::WMSize(Message);
  CloseEditor(true);
  CalcDisplayRects();
  AdjustRowHeights();
  Invalidate();
}

void TGVBasePlanner::WMEraseBkgnd(TWMEraseBkgnd& Message) { Message.Result = 1; }

void TGVBasePlanner::CMFontChanged(TMessage& Message) {
  TCustomControl::CMFontChanged(Message);
  CalcAreaSizes();
  AdjustRowHeights();
}

void TGVBasePlanner::SetHeaderRows(int Value) {
  if (Value == FHeaderRows) return;
  CheckCount(Value);
  FHeaderRows = Value;
  CalcAreaSizes();
}

void TGVBasePlanner::SetSubHeaderRows(int Value) {
  if (Value == FSubHeaderRows) return;
  CheckCount(Value);
  FSubHeaderRows = Value;
  CalcAreaSizes();
}

void TGVBasePlanner::SetBarCols(int Value) {
  if (Value == FBarCols) return;
  CheckCount(Value);
  FBarCols = Value;
  CalcAreaSizes();
}

void TGVBasePlanner::SetFooterRows(int Value) {
  if (Value == FFooterRows) return;
  CheckCount(Value);
  FFooterRows = Value;
  CalcAreaSizes();
}

void TGVBasePlanner::SetAutoSizeRows(bool Value) {
  if (Value == FAutoSizeRows) return;
  FAutoSizeRows = Value;
  if (Value) FTopRow = 0;
  AdjustRowHeights();
  Invalidate();
}

void TGVBasePlanner::SetRowCount(int Value) {
  if (Value == FRowCount) return;
  FRowCount = Value;
  const std::size_t n = static_cast<std::size_t>(std::max(0, Value));
  FRowHeights.resize(n);
  FRowTops.resize(n);
  AdjustRowHeights();
  Invalidate();
}

void TGVBasePlanner::SetRowHeight(int Value) {
  if (Value == FRowHeight) return;
  FRowHeight = Value;
  AdjustRowHeights();
  Invalidate();
}
