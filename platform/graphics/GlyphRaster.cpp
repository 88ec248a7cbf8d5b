#include "graphics/GlyphRaster.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "rtl/Lifetime.h"

namespace vcl {

namespace {

// Larger text Cairo fills as paths, not from glyph images.
constexpr double MaxMaskScale = 128;

// The whole pixels a 24.8 fixed-point value lies between.
int FixedFloor(std::int32_t F) { return F >> 8; }
int FixedCeil(std::int32_t F) { return -((-F) >> 8); }

// A glyph placed at its whole-pixel origin.
struct TPlaced {
  const TGlyphMask* Mask;
  int X, Y;
};

}  // namespace

int CairoRound(double D) { return static_cast<int>(std::floor(D + 0.5)); }

std::int32_t CairoFixed(double D) { return static_cast<std::int32_t>(std::nearbyint(D * 256.0)); }

TGlyphMasks::TGlyphMasks(cairo_scaled_font_t* Font) {
  if (!Font || cairo_scaled_font_status(Font) != CAIRO_STATUS_SUCCESS) return;
  // The font a context on an image surface draws with: Font's options merged with the
  // surface's (the same for every image format).
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  auto free = ScopeExit([&] {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  });
  cairo_set_scaled_font(cr, Font);
  cairo_scaled_font_t* drawn = cairo_get_scaled_font(cr);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_scaled_font_status(drawn) != CAIRO_STATUS_SUCCESS)
    return;
  cairo_matrix_t m;
  cairo_scaled_font_get_scale_matrix(drawn, &m);
  FMaxScale = std::max(std::fabs(m.xx) + std::fabs(m.xy), std::fabs(m.yx) + std::fabs(m.yy));
  if (m.xy != 0 || m.yx != 0 || FMaxScale > MaxMaskScale) return;
  FFont = cairo_scaled_font_reference(drawn);
}

TGlyphMasks::~TGlyphMasks() {
  if (FFont) cairo_scaled_font_destroy(FFont);
}

const TGlyphMask& TGlyphMasks::Mask(unsigned Glyph) {
  auto [it, added] = FMasks.try_emplace(Glyph);
  if (added && FFont) {
    Take(Glyph, it->second);
    FBytes += sizeof(TGlyphMask) + 32 + it->second.Coverage.capacity();
  }
  return it->second;
}

// Draws Glyph with Cairo three times along a diagonal of a cleared surface, each copy in a
// cell of its own with a margin around the ink box, and keeps the middle copy's coverage: the
// outer copies widen the glyph call's extents so that none of its pixels is cut off. M stays
// unusable when the copy is not plain coverage (colour glyphs) or does not fit its cell.
void TGlyphMasks::Take(unsigned Glyph, TGlyphMask& M) {
  cairo_glyph_t g{Glyph, 0, 0};
  cairo_text_extents_t e;
  cairo_scaled_font_glyph_extents(FFont, &g, 1, &e);
  if (cairo_scaled_font_status(FFont) != CAIRO_STATUS_SUCCESS) return;
  // Cairo's ink box of the glyph (its user space is the device space here).
  M.X1 = CairoFixed(e.x_bearing);
  M.Y1 = CairoFixed(e.y_bearing);
  M.X2 = CairoFixed(e.x_bearing + e.width);
  M.Y2 = CairoFixed(e.y_bearing + e.height);
  const int margin = 4;
  const int left = static_cast<int>(std::floor(e.x_bearing)) - margin;
  const int top = static_cast<int>(std::floor(e.y_bearing)) - margin;
  const int w = static_cast<int>(std::ceil(e.x_bearing + e.width)) - left + margin;
  const int h = static_cast<int>(std::ceil(e.y_bearing + e.height)) - top + margin;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * w, 3 * h);
  cairo_t* cr = cairo_create(s);
  auto free = ScopeExit([&] {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  });
  cairo_set_scaled_font(cr, FFont);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_glyph_t copies[3];
  for (int k = 0; k < 3; ++k) copies[k] = {Glyph, double(k * w - left), double(k * h - top)};
  cairo_show_glyphs(cr, copies, 3);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  auto at = [&](int X, int Y) {
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(h + Y) * stride)[w + X];
  };
  // The coverage a red source over transparent black leaves: alpha m, red m, nothing else.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = at(x, y), a = p >> 24;
      if (((p >> 16) & 0xFF) != a || (p & 0xFFFF) != 0) return;
      if (!a) continue;
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return;  // may reach past its cell
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  if (x1 < 0) {
    M.Usable = true;
    return;
  }
  if (e.width == 0 || e.height == 0) return;  // ink without an ink box
  M.Left = x0 + left;
  M.Top = y0 + top;
  M.Width = x1 - x0 + 1;
  M.Height = y1 - y0 + 1;
  M.Stride = (M.Width + 3) & ~3;
  M.Coverage.assign(static_cast<std::size_t>(M.Stride) * static_cast<std::size_t>(M.Height), 0);
  for (int y = 0; y < M.Height; ++y)
    for (int x = 0; x < M.Width; ++x)
      M.Coverage[static_cast<std::size_t>(y) * M.Stride + x] =
          static_cast<std::uint8_t>(at(x0 + x, y0 + y) >> 24);
  M.Usable = true;
}

void CompositeGlyphs(const TGlyphTarget& T, double MaxScale, std::span<const TRasterGlyph> Glyphs) {
  if (T.Visible.empty()) return;
  // Cairo leaves out glyphs whose origin lies farther than ten times the font's scale off the
  // clip's extents.
  TRect ext;
  for (const TRect& r : T.Visible) UnionRect(ext, ext, r);
  const double pad = 10 * MaxScale;
  const double kx1 = ext.Left - pad, ky1 = ext.Top - pad, kx2 = ext.Right + pad, ky2 = ext.Bottom + pad;
  // The glyphs at their rounded origins, whether any ink box that is not empty overlaps the
  // extents of those before it (Cairo then sums the glyphs into one mask), and the extents of
  // the ink boxes.
  static thread_local std::vector<TPlaced> placed;
  placed.clear();
  std::int32_t bx1 = INT_MAX, by1 = INT_MAX, bx2 = INT_MIN, by2 = INT_MIN;
  bool overlap = false;
  for (const TRasterGlyph& g : Glyphs) {
    if (!(kx1 <= g.X && g.X <= kx2 && ky1 <= g.Y && g.Y <= ky2)) continue;
    const TPlaced p{g.Mask, CairoRound(g.X), CairoRound(g.Y)};
    const std::int32_t x1 = p.X * 256 + p.Mask->X1, x2 = p.X * 256 + p.Mask->X2;
    const std::int32_t y1 = p.Y * 256 + p.Mask->Y1, y2 = p.Y * 256 + p.Mask->Y2;
    overlap = overlap || (x1 != x2 && y1 != y2 && x2 > bx1 && x1 < bx2 && y2 > by1 && y1 < by2);
    bx1 = std::min(bx1, x1);
    bx2 = std::max(bx2, x2);
    by1 = std::min(by1, y1);
    by2 = std::max(by2, y2);
    placed.push_back(p);
  }
  if (placed.empty() || bx1 >= bx2) return;
  // Nothing is drawn outside the ink boxes' extents and the clip's.
  TRect area;
  if (!IntersectRect(area, {FixedFloor(bx1), FixedFloor(by1), FixedCeil(bx2), FixedCeil(by2)}, ext)) return;
  auto row = [&T](int Y) { return T.Raster.Row(Y); };
  auto cover = [](const TPlaced& P) {
    const TGlyphMask& m = *P.Mask;
    return TRect{P.X + m.Left, P.Y + m.Top, P.X + m.Left + m.Width, P.Y + m.Top + m.Height};
  };
  if (!overlap) {
    // Each glyph blended in turn.
    for (const TRect& v : T.Visible) {
      TRect part;
      if (!IntersectRect(part, v, area)) continue;
      for (const TPlaced& p : placed) {
        const TGlyphMask& m = *p.Mask;
        TRect r;
        if (!IntersectRect(r, part, cover(p))) continue;
        const int mx = r.Left - p.X - m.Left;
        const int spare = std::min(m.Stride - mx, part.Right - r.Left) - r.Width();
        for (int y = r.Top; y < r.Bottom; ++y)
          BlendRow(row(y) + r.Left,
                   m.Coverage.data() + static_cast<std::ptrdiff_t>(y - p.Y - m.Top) * m.Stride + mx,
                   r.Width(), spare, T.Pixel);
      }
      T.Raster.Dirty(part);
    }
    return;
  }
  // Overlapping glyphs: their coverages summed (saturating) over the area, then blended once.
  static thread_local std::vector<std::uint8_t> sum;
  const int aw = area.Width();
  sum.assign(static_cast<std::size_t>(aw) * static_cast<std::size_t>(area.Height()), 0);
  for (const TPlaced& p : placed) {
    const TGlyphMask& m = *p.Mask;
    TRect r;
    if (!IntersectRect(r, area, cover(p))) continue;
    for (int y = r.Top; y < r.Bottom; ++y) {
      std::uint8_t* o = sum.data() + static_cast<std::ptrdiff_t>(y - area.Top) * aw + (r.Left - area.Left);
      const std::uint8_t* c = m.Coverage.data() + static_cast<std::ptrdiff_t>(y - p.Y - m.Top) * m.Stride +
                              (r.Left - p.X - m.Left);
      for (int x = 0; x < r.Width(); ++x) o[x] = static_cast<std::uint8_t>(std::min(255, o[x] + c[x]));
    }
  }
  for (const TRect& v : T.Visible) {
    TRect part;
    if (!IntersectRect(part, v, area)) continue;
    for (int y = part.Top; y < part.Bottom; ++y)
      BlendRow(row(y) + part.Left,
               sum.data() + static_cast<std::ptrdiff_t>(y - area.Top) * aw + (part.Left - area.Left),
               part.Width(), 0, T.Pixel);
    T.Raster.Dirty(part);
  }
}

}  // namespace vcl
