// TGVBasePlanner: the shared drawing resources of the unit (the optional MSIMG32 entries, the
// package's bitmaps, the dither bitmap and the shadow tiles) and the drawing operations every
// view paints with.
#include <algorithm>
#include <cstdint>

#include "GVDrawing.h"
#include "GVPlanners.h"

using namespace vcl;

namespace gv {

HINSTANCE PackageInstance() {
  static HINSTANCE instance = ModuleHandle(GV_MODULE_NAME);
  return instance;
}

TDrawingResources& Drawing() {
  static TDrawingResources resources;
  return resources;
}

namespace {

// Alpha of the shadow tiles: one word per row, four rows per tile, tiles 0 to 4; pixel x of a
// row is byte 3 - x of its word.
constexpr uint32_t ShadowTable[5][4] = {
    {0x0A070401, 0x1E160B04, 0x3C2D1607, 0x503C1E0A},  // top end of the right edge
    {0x5A44220B, 0x5A44220B, 0x5A44220B, 0x5A44220B},  // right edge
    {0x503C1E0A, 0x3C2D1607, 0x1E160B04, 0x0A070401},  // bottom-right corner
    {0x5A5A5A5A, 0x44444444, 0x22222222, 0x0B0B0B0B},  // bottom edge
    {0x0A1E3C50, 0x07162D3C, 0x040B161E, 0x0104070A},  // left end of the bottom edge
};

// A 4 x 4 tile of premultiplied black whose alpha comes from four table words.
TBitmap* CreateShadowTile(const uint32_t (&Rows)[4]) {
  TOwned<TBitmap> tile(New<TBitmap>());
  tile->SetWidth(4);
  tile->SetHeight(4);
  tile->SetPixelFormat(pf32bit);
  tile->SetAlphaFormat(afPremultiplied);
  for (int y = 0; y < 4; ++y) {
    uint8_t* line = tile->ScanLine(y);
    for (int x = 0; x < 4; ++x) {
      line[x * 4 + 0] = 0;
      line[x * 4 + 1] = 0;
      line[x * 4 + 2] = 0;
      line[x * 4 + 3] = static_cast<uint8_t>(Rows[y] >> (8 * (3 - x)));
    }
  }
  return tile.Release();
}

#if GV_HAS_DITHER_BITMAP
// 8 x 8, one bit a pixel: white where x and y are both even or both odd.
TBitmap* CreateDitherBitmap() {
  TOwned<TBitmap> bmp(New<TBitmap>());
  bmp->SetPixelFormat(pf1bit);
  bmp->SetWidth(8);
  bmp->SetHeight(8);
  for (int y = 0; y < 8; ++y) bmp->ScanLine(y)[0] = (y % 2 == 0) ? 0xAA : 0x55;
  return bmp.Release();
}
#endif

TBitmap* LoadPackageBitmap(const char* Name) {
  TOwned<TBitmap> bmp(New<TBitmap>());
  bmp->LoadFromResourceName(PackageInstance(), Name);
  return bmp.Release();
}

void FreeBitmap(TBitmap*& Bitmap) { FreeAndNil(Bitmap); }

// Builds the resources when the library is loaded and frees them when it is unloaded.
const struct TUnitLife {
  TUnitLife() { InitializeDrawing(); }
  ~TUnitLife() { FinalizeDrawing(); }
} UnitLife;

}  // namespace

void InitializeDrawing() {
  FinalizeDrawing();
  auto failed = ScopeExit([] { FinalizeDrawing(); });
  for (std::size_t i = 0; i < EmbeddedBitmapCount; ++i) {
    TBitmapResource res;
    res.Png.assign(EmbeddedBitmaps[i].Data, EmbeddedBitmaps[i].Data + EmbeddedBitmaps[i].Size);
    RegisterBitmapResource(PackageInstance(), EmbeddedBitmaps[i].Name, std::move(res));
  }
  TDrawingResources& d = Drawing();
  d.Msimg32 = LoadLibraryA("MSIMG32.DLL");
  if (d.Msimg32) {
    d.GradientFill = reinterpret_cast<TGradientFillProc>(GetProcAddress(d.Msimg32, "GradientFill"));
    d.AlphaBlend = reinterpret_cast<TAlphaBlendProc>(GetProcAddress(d.Msimg32, "AlphaBlend"));
  }
  d.Glow = LoadPackageBitmap("GVGLOW");
  const char* const arrows[] = {"GVBARUPLEFT", "GVBARUPRIGHT", "GVBARDOWNLEFT", "GVBARDOWNRIGHT"};
  for (int i = 0; i < 4; ++i) d.BarArrows[i] = LoadPackageBitmap(arrows[i]);
  d.Tentative = LoadPackageBitmap("GVOUTOFOFFICE");
  d.TentativeBrush = CreatePatternBrush(d.Tentative);
  d.MoreLtr = LoadPackageBitmap("GVMORELTR");
  d.MoreRtl = LoadPackageBitmap("GVMORERTL");
#if GV_HAS_DITHER_BITMAP
  d.Dither = CreateDitherBitmap();
#endif
  for (int i = 0; i < 5; ++i) d.ShadowTiles[i] = CreateShadowTile(ShadowTable[i]);
  failed.Dismiss();
}

void FinalizeDrawing() {
  TDrawingResources& d = Drawing();
  if (d.Msimg32) FreeLibrary(d.Msimg32);
  d.Msimg32 = nullptr;
  d.GradientFill = nullptr;
  d.AlphaBlend = nullptr;
  FreeBitmap(d.Glow);
  FreeBitmap(d.Dither);
  for (TBitmap*& tile : d.ShadowTiles) FreeBitmap(tile);
  if (d.TentativeBrush) DeleteObject(d.TentativeBrush);
  d.TentativeBrush = nullptr;
  FreeBitmap(d.Tentative);
  for (TBitmap*& arrow : d.BarArrows) FreeBitmap(arrow);
  FreeBitmap(d.MoreLtr);
  FreeBitmap(d.MoreRtl);
}

}  // namespace gv

using gv::Drawing;

namespace {

// Fills R through a GDI brush that lives for this call only.
void FillWithTemporaryBrush(TCanvas* Canvas, const TRect& R, HBRUSH Brush) {
  auto release = ScopeExit([Brush] { DeleteObject(Brush); });
  FillRect(Canvas->Handle(), R, Brush);
}

constexpr TColor White = 0xFFFFFF;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Colours

TColor TGVBasePlanner::GetMidColor(TColor Color1, TColor Color2) {
  uint32_t a = ColorToRGB(Color1), b = ColorToRGB(Color2);
  return static_cast<TColor>(((a >> 1) & 0x7F7F7F7Fu) + ((b >> 1) & 0x7F7F7F7Fu));
}

void TGVBasePlanner::FillGradientRect(TCanvas* Canvas, const TRect& Rect, TColor Color1, TColor Color2,
                                      bool Horizontal) {
  if (!Drawing().GradientFill) {
    FillWithTemporaryBrush(Canvas, Rect, CreateSolidBrush(ColorToRGB(Color1)));
    return;
  }
  auto vertex = [](int X, int Y, TColor Color) {
    COLORREF c = ColorToRGB(Color);
    TRIVERTEX v;
    v.x = X;
    v.y = Y;
    v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
    v.Alpha = 0;
    return v;
  };
  TRIVERTEX v[2] = {vertex(Rect.Left, Rect.Top, Color1), vertex(Rect.Right, Rect.Bottom, Color2)};
  GRADIENT_RECT mesh{0, 1};
  Drawing().GradientFill(Canvas->Handle(), v, 2, &mesh, 1, Horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

// ---------------------------------------------------------------------------------------------
// Tints

#if !GV_HAS_DITHER_BITMAP
void TGVBasePlanner::DitheredRect(TCanvas* Canvas, const TRect& Rect, TColor Color, TColor Color2) {
  // The two colours as 8 x 8 tiles; the checkerboard takes its pixels from both.
  COLORREF c[2] = {ColorToRGB(Color), ColorToRGB(Color2)};
  TOwned<TBitmap> tiles[2] = {TOwned<TBitmap>(New<TBitmap>()), TOwned<TBitmap>(New<TBitmap>())};
  for (int i = 0; i < 2; ++i) {
    tiles[i]->SetPixelFormat(pf24bit);
    tiles[i]->SetSize(8, 8);
    tiles[i]->Canvas()->Brush()->SetColor(static_cast<TColor>(c[i]));
    tiles[i]->Canvas()->FillRect(TRect{0, 0, 8, 8});
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x + y) % 2 != 0) tiles[0]->Canvas()->SetPixels(x, y, static_cast<TColor>(tiles[1]->PixelRGB(x, y)));
  FillWithTemporaryBrush(Canvas, Rect, CreatePatternBrush(tiles[0].Get()));
}
#endif

namespace {

// Fills Rect with the one-pixel checkerboard of Color (where x and y are both even or both
// odd) and Color2 (elsewhere).
void Dither(TGVBasePlanner* Planner, TCanvas* Canvas, const TRect& Rect, TColor Color, TColor Color2) {
#if GV_HAS_DITHER_BITMAP
  (void)Planner;
  Canvas->Font()->SetColor(Color2);
  Canvas->Brush()->SetBitmap(Drawing().Dither);
  SetBkColor(Canvas->Handle(), ColorToRGB(Color));
  Canvas->FillRect(Rect);
#else
  Planner->DitheredRect(Canvas, Rect, Color, Color2);
#endif
}

// Saves what the background painters change (the brush, the font colour, the background
// colour) and puts it back when the returned guard goes: they run once per cell, so they keep
// no copies of the whole tools.
auto SaveBrushAndColours(TCanvas* Canvas) {
  TBrush* brush = Canvas->Brush();
  const TColor colour = brush->Color(), text = Canvas->Font()->Color();
  const TBrushStyle style = brush->Style();
  TBitmap* bitmap = brush->Bitmap();
  const COLORREF bk = Canvas->BkColor();
  return ScopeExit([=] {
    brush->SetColor(colour);
    brush->SetStyle(style);
    brush->SetBitmap(bitmap);
    Canvas->Font()->SetColor(text);
    Canvas->SetBkColor(bk);
  });
}

void FillSolid(TCanvas* Canvas, const TRect& Rect, TColor Color) {
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect(Rect);
}

}  // namespace

void TGVBasePlanner::PaintBackground(TCanvas* Canvas, const TRect& Rect, TColor Color, bool Light,
                                     bool Dithered) {
  auto restore = SaveBrushAndColours(Canvas);
  if (Dithered) {
    Dither(this, Canvas, Rect, Color, Light ? White : static_cast<TColor>(ColorToRGB(clBtnShadow)));
    return;
  }
  TColor m = GetMidColor(GetMidColor(Color, White), White);
  if (Light) m = GetMidColor(m, White);
  FillSolid(Canvas, Rect, m);
}

void TGVBasePlanner::PaintBorder(TCanvas* Canvas, const TRect& Rect, TColor Color, bool Strong, bool Dithered) {
  auto restore = SaveBrushAndColours(Canvas);
  if (Dithered) {
#if GV_HAS_DITHER_BITMAP
    Dither(this, Canvas, Rect, Color, Strong ? 0 : 0x808080);
#else
    Dither(this, Canvas, Rect, Color, 0x808080);
#endif
    return;
  }
  TColor m = GetMidColor(GetMidColor(Color, White), White);
  if (Strong) m = GetMidColor(Color, m);
  m = GetMidColor(m, 0xC0C0C0);
  FillSolid(Canvas, Rect, m);
}

void TGVBasePlanner::BusyRect(TCanvas* Canvas, const TRect& Rect, TGVBusyStatus Status) {
  // The tentative pattern is made once with the bitmaps; the solid colours need no object.
  TGdiBrush solid;
  HBRUSH brush = &solid;
  switch (Status) {
    case bsFree: solid.Color = 0xFFFFFF; break;
    case bsTentative: brush = Drawing().TentativeBrush; break;
    case bsBusy: solid.Color = 0xFF0000; break;
    case bsOutOfOffice: solid.Color = 0x800080; break;
    default: return;
  }
  FillRect(Canvas->Handle(), Rect, brush);
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

void TGVBasePlanner::DrawBarMoreBitmaps(TCanvas* Canvas, const TRect& Rect, bool ShowUp, bool ShowDown,
                                        bool RightToLeft) {
  TBitmap* const* arrows = Drawing().BarArrows;
  const int stripLeft = RightToLeft ? Rect.Left : Rect.Right - 20;
  if (ShowUp) Canvas->Draw(stripLeft, Rect.Top, arrows[RightToLeft ? 1 : 0]);
  if (ShowDown) Canvas->Draw(stripLeft, Rect.Bottom - 8, arrows[RightToLeft ? 3 : 2]);
}

void TGVBasePlanner::DrawGlow(TCanvas* Canvas, const TRect& Rect) {
  TBitmap* glow = Drawing().Glow;
  if (glow->Height() > Rect.Height()) return;
  Canvas->StretchDraw(TRect{Rect.Left, Rect.Bottom - glow->Height(), Rect.Right, Rect.Bottom}, glow);
}

void TGVBasePlanner::DrawMoreBitmap(TCanvas* Canvas, const TRect& Rect) {
  if (UseRightToLeftAlignment())
    Canvas->Draw(Rect.Right - 15, Rect.Bottom - 9, Drawing().MoreRtl);
  else
    Canvas->Draw(Rect.Left, Rect.Bottom - 9, Drawing().MoreLtr);
}

void TGVBasePlanner::DrawShadow(TCanvas* Canvas, const TRect& Rect) {
  TAlphaBlendProc blend = Drawing().AlphaBlend;
  if (!blend) return;
  BLENDFUNCTION bf;
  bf.BlendOp = AC_SRC_OVER;
  bf.BlendFlags = 0;
  bf.SourceConstantAlpha = 255;
  bf.AlphaFormat = AC_SRC_ALPHA;
  HDC dc = Canvas->Handle();
  auto tile = [&](int Index, int X, int Y, int W, int H) {
    blend(dc, X, Y, W, H, Drawing().ShadowTiles[Index]->Canvas(), 0, 0, 4, 4, bf);
  };
  const TRect& r = Rect;
  tile(0, r.Right, r.Top, 4, 4);
  tile(1, r.Right, r.Top + 4, 4, r.Bottom - r.Top - 4);
  tile(2, r.Right, r.Bottom, 4, 4);
  tile(3, r.Left + 4, r.Bottom, r.Right - r.Left - 4, 4);
  tile(4, r.Left, r.Bottom, 4, 4);
}

void TGVBasePlanner::DrawItemIcons(TCanvas* Canvas, TRect& Rect, TCustomImageList* Images, TGVPlanIcons* Icons,
                                   bool RightToLeft) {
  if (!Images || !Icons || Images->Count() == 0) return;
  const int w = Images->Width(), h = Images->Height();
  int textEdge = RightToLeft ? Rect.Right : Rect.Left;
  TRect cell = RightToLeft ? TRect{Rect.Right - w, Rect.Top, Rect.Right, Rect.Top}
                           : TRect{Rect.Left, Rect.Top, Rect.Left + w, Rect.Top};
  bool first = true;
  for (int k = 0; k < Icons->Count(); ++k) {
    const int index = Icons->Items(k);
    if (index < 0 || index >= Images->Count()) continue;
    cell.Top = cell.Bottom;
    cell.Bottom = cell.Top + h;
    if (cell.Bottom >= Rect.Bottom && !first) {
      cell.Top = Rect.Top;
      cell.Bottom = Rect.Top + h;
      OffsetRect(cell, RightToLeft ? -w : w, 0);
    }
    first = false;
    if (cell.Left >= Rect.Left && cell.Right <= Rect.Right) {
      textEdge = RightToLeft ? cell.Left : cell.Right;
      cell.Bottom = std::min(cell.Bottom, Rect.Bottom);
      ImageList_DrawEx(Images, index, Canvas->Handle(), cell.Left, cell.Top, w, cell.Height(), CLR_NONE,
                       CLR_DEFAULT, ILD_NORMAL);
    }
  }
  if (RightToLeft)
    Rect.Right = std::max(textEdge - 1, Rect.Left);
  else
    Rect.Left = std::min(textEdge + 2, Rect.Right);
}
