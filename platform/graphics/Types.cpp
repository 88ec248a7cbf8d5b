/*
 * Implements the rectangle helpers declared in the header on half-open rectangles, where Right <=
 * Left or Bottom <= Top means empty. InflateRect, OffsetRect, SetRect and SetRectEmpty return true
 * in every case.
 */
#include "graphics/Types.h"

#include <algorithm>

namespace vcl {

bool PtInRect(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

bool IsRectEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

bool IntersectRect(TRect& Dest, const TRect& R1, const TRect& R2) {
  // The overlap takes the larger near edges and the smaller far edges: (0,0,10,10) with
  // (5,5,20,20) gives (5,5,10,10), while (0,0,5,5) with (5,0,9,5) gives Left == Right and so
  // counts as empty.
  TRect r{std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
          std::min(R1.Bottom, R2.Bottom)};
  if (IsRectEmpty(r)) {
    Dest = TRect{};
    return false;
  }
  Dest = r;
  return true;
}

bool UnionRect(TRect& Dest, const TRect& R1, const TRect& R2) {
  if (IsRectEmpty(R1)) {
    Dest = IsRectEmpty(R2) ? TRect{} : R2;
  } else if (IsRectEmpty(R2)) {
    Dest = R1;
  } else {
    Dest = {std::min(R1.Left, R2.Left), std::min(R1.Top, R2.Top), std::max(R1.Right, R2.Right),
            std::max(R1.Bottom, R2.Bottom)};
  }
  return !IsRectEmpty(Dest);
}

bool InflateRect(TRect& R, int DX, int DY) {
  R.Left -= DX;
  R.Right += DX;
  R.Top -= DY;
  R.Bottom += DY;
  return true;
}

bool OffsetRect(TRect& R, int DX, int DY) {
  R.Left += DX;
  R.Right += DX;
  R.Top += DY;
  R.Bottom += DY;
  return true;
}

bool EqualRect(const TRect& R1, const TRect& R2) { return R1 == R2; }

bool SetRect(TRect& R, int Left, int Top, int Right, int Bottom) {
  R = {Left, Top, Right, Bottom};
  return true;
}

bool SetRectEmpty(TRect& R) {
  R = TRect{};
  return true;
}

// Integer division truncates: (0,0,5,5) gives (2,2).
TPoint CenterPoint(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

}  // namespace vcl
