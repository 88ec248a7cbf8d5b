/*
 * Gives direct pixel access to cairo image surfaces and blends rows in place. RasterOf returns a
 * raw view of a context's target only for an RGB24 or ARGB32 image surface under the identity
 * matrix with no device offset, so user coordinates equal pixel indexes; otherwise the target it
 * returns is empty. BlendRow mixes one colour into a row by 8-bit coverage, and BlendOver
 * composites premultiplied source pixels onto a row; each has an SSE2 path working four pixels at
 * a time with a scalar tail. BlendStraight copies part of a premultiplied ARGB32 surface through
 * BlendOver, stretched only along axes whose pixels are uniform, and returns false without drawing
 * for sources it does not take.
 */
#include "graphics/Raster.h"

#include <cairo.h>

#include <cstdlib>

namespace vcl {

void TRasterTarget::Dirty(const TRect& R) const {
  // Pixels written through Data must be reported to cairo; R is in pixels.
  cairo_surface_mark_dirty_rectangle(Surface, R.Left, R.Top, R.Width(), R.Height());
}

TRasterTarget RasterOf(cairo_t* Cr) {
  TRasterTarget t;
  cairo_surface_t* s = cairo_get_target(Cr);
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return t;
  const cairo_format_t format = cairo_image_surface_get_format(s);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return t;
  cairo_matrix_t m;
  cairo_get_matrix(Cr, &m);
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(s, &ox, &oy);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != 0 || m.y0 != 0 || ox != 0 || oy != 0) return t;
  // Flushing first puts pending cairo drawing into memory before Data is handed out; writers then
  // report changes through Dirty.
  cairo_surface_flush(s);
  t.Surface = s;
  t.Data = cairo_image_surface_get_data(s);
  t.Stride = cairo_image_surface_get_stride(s);
  t.Width = cairo_image_surface_get_width(s);
  t.Height = cairo_image_surface_get_height(s);
  t.Alpha = format == CAIRO_FORMAT_ARGB32;
  return t;
}

// --- gradient steps --------------------------------------------------------------------------

TGradientStart::TGradientStart(std::uint32_t From, std::uint32_t To, int Steps) : N(Steps) {
  // Each channel's distance is split into N parts as a quotient and a remainder, so integer steps
  // can spread the leftover. For example, 10 to 3 over 4 steps gives step 7, Sign -1, Quotient -1
  // and Remainder 3. Steps must be positive, since it is a divisor.
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;  // COLORREF keeps red in the low byte
    const int a = static_cast<int>((From >> shift) & 0xFF), b = static_cast<int>((To >> shift) & 0xFF);
    const int step = std::abs(b - a);
    Sign[c] = b < a ? -1 : 1;
    Base[c] = a;
    Quotient[c] = Sign[c] * (step / N);
    Remainder[c] = step % N;
  }
  // Alpha stays at 255 with no steps.
  Base[3] = 255;
  Quotient[3] = Remainder[3] = Sign[3] = 0;
}

void GradientRamp(std::uint32_t From, std::uint32_t To, int N, std::vector<std::uint32_t>& Ramp) {
  // The ramp gets exactly N entries, each the next step's pixel.
  Ramp.resize(static_cast<std::size_t>(N));
  TGradientSteps steps(From, To, N);
  for (std::uint32_t& px : Ramp) px = steps.Next();
}

// --- blends ----------------------------------------------------------------------------------

void ScalarBlendRow(std::uint32_t* Row, const std::uint8_t* Mask, int N, int Spare, std::uint32_t Pixel) {
  for (int x = 0; x < N; ++x) {
    const std::uint32_t m = Mask[x];
    // Coverage 255 copies Pixel, 0 leaves the pixel alone, and values between weight the two, e.g.
    // 128 takes about half of each.
    if (m == 255) Row[x] = Pixel;
    else if (m) Row[x] = MulChannels(Pixel, m) + MulChannels(Row[x], 255 - m);
  }
}

#if GV_RASTER_SSE2
void Sse2BlendRow(std::uint32_t* Row, const std::uint8_t* Mask, int N, int Spare, std::uint32_t Pixel) {
  int x = 0;
  // Spare is how many pixels past N may also be read and written. groups rounds N up to a multiple
  // of 4, but no further than N + Spare. With N = 6 and Spare = 2, groups is 8 and the vector loop
  // covers every pixel. With Spare = 0, groups is 6, so the loop does four pixels and the last two
  // go scalar.
  const int groups = std::min(N + Spare, (N + 3) & ~3);
  const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi16(255);
  const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(Pixel)), zero);
  for (; x + 4 <= groups; x += 4) {
    std::uint32_t m4;
    std::memcpy(&m4, Mask + x, 4);
    // All four coverages zero leave the pixels, and all 255 copy Pixel, skipping the arithmetic.
    if (m4 == 0) continue;
    if (m4 == 0xFFFFFFFFu) {
      std::fill_n(Row + x, 4, Pixel);
      continue;
    }
    // The four coverages spread over their pixels' channels.
    __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(m4)), zero);
    // Each coverage is doubled into two 16-bit lanes, then each pair into four, so mlo holds
    // pixels 0 and 1 and mhi holds pixels 2 and 3, one coverage per channel.
    m = _mm_unpacklo_epi16(m, m);
    const __m128i mlo = _mm_unpacklo_epi32(m, m), mhi = _mm_unpackhi_epi32(m, m);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + x));
    const __m128i lo =
        _mm_add_epi16(MulLanes(src, mlo), MulLanes(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(all, mlo)));
    const __m128i hi =
        _mm_add_epi16(MulLanes(src, mhi), MulLanes(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(all, mhi)));
    // The saturating pack clamps each lane to 0..255 and rejoins the four pixels.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Row + x), _mm_packus_epi16(lo, hi));
  }
  if (x < N) ScalarBlendRow(Row + x, Mask + x, N - x, 0, Pixel);
}
#endif

void BlendRow(std::uint32_t* Row, const std::uint8_t* Mask, int N, int Spare, std::uint32_t Pixel) {
#if GV_RASTER_SSE2
  Sse2BlendRow(Row, Mask, N, Spare, Pixel);
#else
  ScalarBlendRow(Row, Mask, N, Spare, Pixel);
#endif
}

void ScalarBlendOver(std::uint32_t* Row, const std::uint32_t* Src, int N, bool Repeat, std::uint32_t Top) {
  // A stride of 0 makes every pixel read Src[0] when Repeat is set.
  const std::ptrdiff_t next = Repeat ? 0 : 1;
  for (int x = 0; x < N; ++x) {
    const std::uint32_t s = Src[next * x];
    // Premultiplied over: the source plus the destination scaled by (255 - source alpha) / 255,
    // with Top ORed in. A source with alpha 0 keeps the destination.
    Row[x] = (s + MulChannels(Row[x], 255 - (s >> 24))) | Top;
  }
}

#if GV_RASTER_SSE2
void Sse2BlendOver(std::uint32_t* Row, const std::uint32_t* Src, int N, bool Repeat, std::uint32_t Top) {
  // Four pixels at a time in 16-bit lanes; the saturating add is pixman's.
  const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi16(255);
  const __m128i top = _mm_set1_epi32(static_cast<int>(Top));
  auto mul = [&](__m128i D16, __m128i S16) {
    // Both shuffles copy lane 3 of each pixel's four lanes, its alpha, across the pixel, so each
    // destination channel is scaled by 255 minus its own source pixel's alpha.
    const __m128i a =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(S16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return MulLanes(D16, _mm_sub_epi16(all, a));
  };
  const __m128i one = _mm_set1_epi32(static_cast<int>(Src[0]));
  int x = 0;
  for (; x + 4 <= N; x += 4) {
    const __m128i sv = Repeat ? one : _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + x));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row + x));
    const __m128i lo = mul(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
    const __m128i hi = mul(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
    const __m128i out = _mm_or_si128(_mm_adds_epu8(_mm_packus_epi16(lo, hi), sv), top);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Row + x), out);
  }
  // The tail advances Src only when it is not repeating.
  if (x < N) ScalarBlendOver(Row + x, Repeat ? Src : Src + x, N - x, Repeat, Top);
}
#endif

void BlendOver(std::uint32_t* Row, const std::uint32_t* Src, int N, bool Repeat, std::uint32_t Top) {
#if GV_RASTER_SSE2
  Sse2BlendOver(Row, Src, N, Repeat, Top);
#else
  ScalarBlendOver(Row, Src, N, Repeat, Top);
#endif
}

bool BlendStraight(const TRasterTarget& T, const TRect& D, const std::vector<TRect>* Clip, cairo_surface_t* Source,
                   const TRect& Src) {
  // The target must be valid and the source an ARGB32 image surface, with Src lying inside it.
  if (!T || cairo_surface_get_type(Source) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(Source) != CAIRO_FORMAT_ARGB32)
    return false;
  if (Src.Left < 0 || Src.Top < 0 || Src.Right > cairo_image_surface_get_width(Source) ||
      Src.Bottom > cairo_image_surface_get_height(Source))
    return false;
  const bool wider = D.Width() != Src.Width(), taller = D.Height() != Src.Height();
  // A stretched axis may span at most ExactStretch pixels, and a stretched source at most
  // ExactStretch squared pixels, which bounds the uniformity scan below.
  if ((wider && D.Width() > ExactStretch) || (taller && D.Height() > ExactStretch)) return false;
  if ((wider || taller) && static_cast<long>(Src.Width()) * Src.Height() > ExactStretch * ExactStretch) return false;
  cairo_surface_flush(Source);
  const unsigned char* data = cairo_image_surface_get_data(Source);
  const int stride = cairo_image_surface_get_stride(Source);
  auto sourceRow = [&](int Y) {
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(Src.Top + Y) * stride) +
           Src.Left;
  };
  // Every pixel premultiplied (no colour above its alpha), and alike along the stretched axis;
  // checked without a branch per pixel, as a shadow's small tiles come by the thousand.
  bool bad = false;
  const std::uint32_t* first = sourceRow(0);
  for (int y = 0; y < Src.Height(); ++y) {
    const std::uint32_t* row = sourceRow(y);
    for (int x = 0; x < Src.Width(); ++x) {
      const std::uint32_t p = row[x], a = p >> 24;
      // Along a widened axis every pixel must equal its row's first pixel, and along a taller one
      // its column's pixel in the first row. That lets one pixel serve the whole stretch without
      // resampling.
      bad |= (wider & (p != row[0])) | (taller & (p != first[x]));
      bad |= ((p & 0xFF) > a) | (((p >> 8) & 0xFF) > a) | (((p >> 16) & 0xFF) > a);
    }
  }
  if (bad) return false;
  // A premultiplied source never goes past 255, so nothing saturates; an RGB24 target keeps
  // its top byte at 255.
  const std::uint32_t top = T.Alpha ? 0 : 0xFF000000u;
  ForEachPart(T, D, Clip, [&](const TRect& Part) {
    for (int y = Part.Top; y < Part.Bottom; ++y) {
      // Stretched wider, the row's one source pixel serves every pixel of it.
      const std::uint32_t* src = sourceRow(taller ? 0 : y - D.Top) + (wider ? 0 : Part.Left - D.Left);
      BlendOver(T.Row(y) + Part.Left, src, Part.Width(), wider, top);
    }
  });
  return true;
}

}  // namespace vcl
