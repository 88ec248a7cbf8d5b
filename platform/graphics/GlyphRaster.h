// Internal: glyphs composited straight into raster pixels, with the pixels Cairo's image
// compositor gives for one cairo_show_glyphs call with an opaque solid source (operator over).
//
// Each glyph's coverage is taken once per scaled font from Cairo itself (the glyph drawn alone
// on a cleared surface) and kept with its ink box; a glyph call is then placed, clipped and
// blended as Cairo does it: positions rounded to whole pixels, the drawing limited to the ink
// boxes' extents and the clip, overlapping glyphs summed into one mask first.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "graphics/Raster.h"
#include "graphics/Types.h"

typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _cairo_surface cairo_surface_t;

namespace vcl {

// The coverage of one glyph.
struct TGlyphMask {
  bool Usable = false;    // plain coverage, taken exactly
  int Left = 0, Top = 0;  // of the coverage, from the glyph's rounded origin
  int Width = 0, Height = 0;
  int Stride = 0;                               // Width rounded up to whole groups of four, zeros after
  std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // ink box from the origin, 24.8 fixed point
  std::vector<std::uint8_t> Coverage;           // Stride * Height, top row first
};

// The coverage of a scaled font's glyphs, taken on first use; keeps a reference to the font
// Cairo draws with on image surfaces.
class TGlyphMasks {
public:
  explicit TGlyphMasks(cairo_scaled_font_t* Font);
  ~TGlyphMasks();
  TGlyphMasks(const TGlyphMasks&) = delete;
  TGlyphMasks& operator=(const TGlyphMasks&) = delete;

  // False when Cairo draws this font otherwise (as paths, or not at all): no mask is usable.
  bool Usable() const { return FFont != nullptr; }
  // The largest scale of the font: Cairo leaves out glyphs ten times this far off the clip.
  double MaxScale() const { return FMaxScale; }
  // The mask of Glyph, Usable false when it cannot be reproduced; the reference lives as long
  // as this object.
  const TGlyphMask& Mask(unsigned Glyph);
  std::size_t Bytes() const { return FBytes; }
  std::size_t Count() const { return FMasks.size(); }

private:
  void Take(unsigned Glyph, TGlyphMask& M);
  cairo_scaled_font_t* FFont = nullptr;
  double FMaxScale = 0;
  std::size_t FBytes = 0;
  std::unordered_map<unsigned, TGlyphMask> FMasks;
};

// A raster to draw on and the part of it drawing may change.
struct TGlyphTarget {
  TRasterTarget Raster;
  std::span<const TRect> Visible;  // disjoint device rectangles within the raster
  std::uint32_t Pixel = 0;         // the colour, opaque, as the raster stores it
};

// A glyph at its device position (Cairo's, before rounding).
struct TRasterGlyph {
  const TGlyphMask* Mask;
  double X, Y;
};

// Composites one glyph call of a font whose masks are all usable onto Target, as
// cairo_show_glyphs does. Nothing can fail.
void CompositeGlyphs(const TGlyphTarget& Target, double MaxScale, std::span<const TRasterGlyph> Glyphs);

// Cairo's rounding of a device coordinate to a whole pixel (half up).
int CairoRound(double D);
// Cairo's 24.8 fixed-point value of D (nearest, ties to even).
std::int32_t CairoFixed(double D);

}  // namespace vcl
