// Internal to the unit GVPlanners: the drawing resources its painting and printing share,
// one set per loaded package library.
#pragma once

#include <cstddef>

#include "GVPlanners.h"
#include "graphics/WinGdi.h"
#include "rtl/Lifetime.h"

namespace gv {

// A PNG file of the package's bitmaps, embedded in the library by the build.
struct TEmbeddedBitmap {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};
extern const TEmbeddedBitmap EmbeddedBitmaps[];
extern const std::size_t EmbeddedBitmapCount;

// The module whose named bitmap resources are the package's own.
vcl::HINSTANCE PackageInstance();

// The shared bitmaps and the optional MSIMG32 entries. Created when the library is loaded;
// a program (or a test that changed the platform's libraries) may finalize and initialize
// again, which rebinds the entries and reloads the bitmaps.
struct TDrawingResources {
  vcl::HMODULE Msimg32 = nullptr;
  vcl::TGradientFillProc GradientFill = nullptr;
  vcl::TAlphaBlendProc AlphaBlend = nullptr;
  vcl::TBitmap* Glow = nullptr;
  vcl::TBitmap* BarArrows[4] = {};  // up left, up right, down left, down right
  vcl::TBitmap* Tentative = nullptr;
  vcl::HBRUSH TentativeBrush = nullptr;  // the pattern of Tentative
  vcl::TBitmap* MoreLtr = nullptr;
  vcl::TBitmap* MoreRtl = nullptr;
  vcl::TBitmap* Dither = nullptr;  // stays nil in the builds without a dither bitmap
  vcl::TBitmap* ShadowTiles[5] = {};
};

// The current set; every member is valid between InitializeDrawing and FinalizeDrawing.
TDrawingResources& Drawing();
// Registers the embedded bitmaps with PackageInstance, binds the MSIMG32 entries and makes
// the shared bitmaps. Raises (EResNotFound, EInvalidGraphic) when an embedded bitmap is bad.
void InitializeDrawing();
// Frees the library and every shared bitmap; safe to call twice.
void FinalizeDrawing();

}  // namespace gv

namespace gv {

// Copies the canvas's font, brush and pen and its background colour now; the returned guard
// puts them back when it goes, also when the scope is left by an exception.
inline auto SaveCanvasTools(vcl::TCanvas* Canvas) {
  auto font = vcl::MakeOwned<vcl::TFont>();
  font->SetPixelsPerInch(Canvas->Font()->PixelsPerInch());
  font->Assign(Canvas->Font());
  auto brush = vcl::MakeOwned<vcl::TBrush>();
  brush->Assign(Canvas->Brush());
  auto pen = vcl::MakeOwned<vcl::TPen>();
  pen->Assign(Canvas->Pen());
  vcl::COLORREF bk = Canvas->BkColor();
  return vcl::ScopeExit(
      [Canvas, font = std::move(font), brush = std::move(brush), pen = std::move(pen), bk] {
        Canvas->Font()->Assign(font.Get());
        Canvas->Brush()->Assign(brush.Get());
        Canvas->Pen()->Assign(pen.Get());
        Canvas->SetBkColor(bk);
      });
}

}  // namespace gv
