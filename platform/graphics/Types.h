// Points, sizes and rectangles (right and bottom edges exclusive), their helpers, and the
// scalar types of the GDI-style functions.
#pragma once

#include <cstdint>

#include <tembrel/platform/rtl/WinTypes.h>

namespace vcl {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TSize&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  TPoint TopLeft() const { return {Left, Top}; }
  TPoint BottomRight() const { return {Right, Bottom}; }
  bool operator==(const TRect&) const = default;
};

using RECT = TRect;
using POINT = TPoint;
using SIZE = TSize;

inline TPoint Point(int X, int Y) { return {X, Y}; }
inline TRect Rect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }
inline TRect Bounds(int Left, int Top, int Width, int Height) {
  return {Left, Top, Left + Width, Top + Height};
}

// True when P lies inside R (left and top inclusive, right and bottom exclusive).
bool PtInRect(const TRect& R, const TPoint& P);
// True when R has no area (Right <= Left or Bottom <= Top).
bool IsRectEmpty(const TRect& R);
// Dest := the overlap of R1 and R2; an empty overlap gives (0, 0, 0, 0) and False.
bool IntersectRect(TRect& Dest, const TRect& R1, const TRect& R2);
// Dest := the smallest rectangle holding both; empty rectangles are ignored.
bool UnionRect(TRect& Dest, const TRect& R1, const TRect& R2);
// Grows R by DX at the left and right and by DY at the top and bottom (negative shrinks).
bool InflateRect(TRect& R, int DX, int DY);
bool OffsetRect(TRect& R, int DX, int DY);
bool EqualRect(const TRect& R1, const TRect& R2);
bool SetRect(TRect& R, int Left, int Top, int Right, int Bottom);
bool SetRectEmpty(TRect& R);
TPoint CenterPoint(const TRect& R);

}  // namespace vcl
