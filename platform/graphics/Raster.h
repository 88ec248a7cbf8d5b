// Internal: the raster kernels, each a scalar reference and, where the processor has SSE2 and
// the build allows it (GV_SIMD, on by default), a vector twin that gives the same pixels. The
// plain names (FillPixels, TGradientSteps, ...) are the path the build draws with; the scalar
// references are always built and are the only path without SSE2.
//
// Pixels are 32-bit words as Cairo's RGB24 and ARGB32 image formats keep them in memory: blue
// in the low byte, then green, red and alpha (premultiplied in ARGB32, 255 in RGB24).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#if defined(__SSE2__) && !defined(GV_NO_SIMD)
#define GV_RASTER_SSE2 1
#include <emmintrin.h>
#else
#define GV_RASTER_SSE2 0
#endif

#include "graphics/Types.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace vcl {

// The pixels of an image surface drawing may write straight (see RasterOf).
struct TRasterTarget {
  cairo_surface_t* Surface = nullptr;  // told which pixels changed
  unsigned char* Data = nullptr;       // flushed
  int Stride = 0;
  int Width = 0;
  int Height = 0;
  bool Alpha = false;  // ARGB32 (premultiplied); RGB24 keeps its top byte at 255
  explicit operator bool() const { return Data != nullptr; }
  std::uint32_t* Row(int Y) const {
    return reinterpret_cast<std::uint32_t*>(Data + static_cast<std::ptrdiff_t>(Y) * Stride);
  }
  // Tells the surface that the pixels of R changed.
  void Dirty(const TRect& R) const;
};

// The pixels of Cr's target when drawing may write them straight: an RGB24 or ARGB32 image
// surface drawn on without a transformation. Vector targets (PDF, printing) and other formats
// give an empty target and keep drawing through Cairo.
TRasterTarget RasterOf(cairo_t* Cr);

// Calls Fn(Part) for each piece of the device rectangle D within the raster and, when Clip is
// given, within its rectangles (disjoint, so no pixel comes twice), then marks the piece dirty.
template <class F> void ForEachPart(const TRasterTarget& T, const TRect& D, const std::vector<TRect>* Clip, F Fn) {
  TRect inRaster;
  if (!IntersectRect(inRaster, D, TRect{0, 0, T.Width, T.Height})) return;
  auto part = [&](const TRect& R) {
    Fn(R);
    T.Dirty(R);
  };
  if (!Clip) {
    part(inRaster);
    return;
  }
  for (const TRect& c : *Clip) {
    TRect r;
    if (IntersectRect(r, inRaster, c)) part(r);
  }
}

// Each channel of P times K / 255, rounded as pixman rounds it.
inline std::uint32_t MulChannels(std::uint32_t P, std::uint32_t K) {
  std::uint32_t rb = (P & 0x00FF00FFu) * K + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((P >> 8) & 0x00FF00FFu) * K + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

#if GV_RASTER_SSE2
// The same in 16-bit lanes: A times B / 255 in each, rounded as pixman rounds it.
inline __m128i MulLanes(__m128i A, __m128i B) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(A, B), _mm_set1_epi16(0x80));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
#endif

// --- gradient steps --------------------------------------------------------------------------

// The N colours of a gradient from From towards To (COLORREFs) as raster pixels, one after the
// other: channel c of colour i is c(From) + (c(To) - c(From)) * i / N, the division truncating
// toward zero, worked out step by step: one division per channel, and no branch that depends
// on the colours. Per channel: step * i == q * N + r, stepped by the quotient and remainder of
// step / N, the quotient kept with the channel's sign. Lanes in the raster's byte order
// (blue, green, red), the fourth fixed at 255.
struct TGradientStart {
  TGradientStart(std::uint32_t From, std::uint32_t To, int N);
  int N;
  int Base[4], Quotient[4], Remainder[4], Sign[4];
};

class TScalarGradientSteps {
public:
  TScalarGradientSteps(std::uint32_t From, std::uint32_t To, int N) : FStart(From, To, N) {}
  // The next colour.
  std::uint32_t Next() {
    std::uint32_t px = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      px |= static_cast<std::uint32_t>(FStart.Base[c] + FShare[c]) << (8 * c);
      FShare[c] += FStart.Quotient[c];
      FRem[c] += FStart.Remainder[c];
      const int carry = FRem[c] >= FStart.N;
      FShare[c] += carry * FStart.Sign[c];
      FRem[c] -= carry * FStart.N;
    }
    return px;
  }

private:
  TGradientStart FStart;
  int FShare[3] = {}, FRem[3] = {};
};

#if GV_RASTER_SSE2
class TSse2GradientSteps {
public:
  TSse2GradientSteps(std::uint32_t From, std::uint32_t To, int N) {
    const TGradientStart s(From, To, N);
    FV = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.Base));
    FR = _mm_setzero_si128();
    FQ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.Quotient));
    FDR = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.Remainder));
    FSign = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.Sign));
    FNs = _mm_set1_epi32(N);
    FBelow = _mm_set1_epi32(N - 1);
  }
  std::uint32_t Next() {
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(FV, FV), FV);
    const std::uint32_t px = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
    FV = _mm_add_epi32(FV, FQ);
    FR = _mm_add_epi32(FR, FDR);
    const __m128i carry = _mm_cmpgt_epi32(FR, FBelow);  // r >= N
    FV = _mm_add_epi32(FV, _mm_and_si128(carry, FSign));
    FR = _mm_sub_epi32(FR, _mm_and_si128(carry, FNs));
    return px;
  }

private:
  __m128i FV, FR, FQ, FDR, FSign, FNs, FBelow;
};
using TGradientSteps = TSse2GradientSteps;
#else
using TGradientSteps = TScalarGradientSteps;
#endif

// The N colours of a gradient into Ramp (see TGradientStart).
void GradientRamp(std::uint32_t From, std::uint32_t To, int N, std::vector<std::uint32_t>& Ramp);

// --- fills and copies ------------------------------------------------------------------------

// Sets N pixels from P on to V. Short runs (a planner paints thousands of spans of one to a
// few dozen pixels) take a few overlapping stores instead of a loop whose length changes from
// one shape to the next.
[[gnu::always_inline]] inline void ScalarFillPixels(std::uint32_t* P, int N, std::uint32_t V) {
  if (N > 4) {
    std::fill_n(P, N, V);
  } else if (N >= 2) {
    const std::uint64_t v = (std::uint64_t(V) << 32) | V;
    std::memcpy(P, &v, 8);
    std::memcpy(P + N - 2, &v, 8);
  } else if (N == 1) {
    *P = V;
  }
}

// Copies N pixels from S to P (apart from each other), short runs as FillPixels sets them.
[[gnu::always_inline]] inline void ScalarCopyPixels(std::uint32_t* P, const std::uint32_t* S, int N) {
  if (N > 4) {
    std::copy_n(S, N, P);
  } else if (N >= 2) {
    std::uint64_t a, b;
    std::memcpy(&a, S, 8);
    std::memcpy(&b, S + N - 2, 8);
    std::memcpy(P, &a, 8);
    std::memcpy(P + N - 2, &b, 8);
  } else if (N == 1) {
    *P = *S;
  }
}

#if GV_RASTER_SSE2
[[gnu::always_inline]] inline void Sse2FillPixels(std::uint32_t* P, int N, std::uint32_t V) {
  if (N < 4) return ScalarFillPixels(P, N, V);
  if (N > 16) {
    std::fill_n(P, N, V);
    return;
  }
  const __m128i v = _mm_set1_epi32(static_cast<int>(V));
  for (int i = 0; i + 4 <= N; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(P + i), v);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(P + N - 4), v);
}

[[gnu::always_inline]] inline void Sse2CopyPixels(std::uint32_t* P, const std::uint32_t* S, int N) {
  if (N < 4) return ScalarCopyPixels(P, S, N);
  if (N > 16) {
    std::copy_n(S, N, P);
    return;
  }
  for (int i = 0; i + 4 <= N; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(P + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(P + N - 4),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + N - 4)));
}

[[gnu::always_inline]] inline void FillPixels(std::uint32_t* P, int N, std::uint32_t V) { Sse2FillPixels(P, N, V); }
[[gnu::always_inline]] inline void CopyPixels(std::uint32_t* P, const std::uint32_t* S, int N) {
  Sse2CopyPixels(P, S, N);
}
#else
[[gnu::always_inline]] inline void FillPixels(std::uint32_t* P, int N, std::uint32_t V) { ScalarFillPixels(P, N, V); }
[[gnu::always_inline]] inline void CopyPixels(std::uint32_t* P, const std::uint32_t* S, int N) {
  ScalarCopyPixels(P, S, N);
}
#endif

// --- blends ----------------------------------------------------------------------------------

// Blends N pixels of Row towards the opaque colour Pixel by the coverages of Mask, as pixman's
// over with a solid source and an A8 mask: each channel s * m + d * (255 - m), both products
// rounded; the top byte too, for either format. Spare more coverages (zeros) may be read and
// their pixels rewritten unchanged, so that whole groups of four are blended at once.
void ScalarBlendRow(std::uint32_t* Row, const std::uint8_t* Mask, int N, int Spare, std::uint32_t Pixel);
#if GV_RASTER_SSE2
void Sse2BlendRow(std::uint32_t* Row, const std::uint8_t* Mask, int N, int Spare, std::uint32_t Pixel);
#endif
void BlendRow(std::uint32_t* Row, const std::uint8_t* Mask, int N, int Spare, std::uint32_t Pixel);

// Blends N premultiplied source pixels over Row as Cairo's over does (s + d * (255 - a) / 255
// in each channel, rounded as pixman does it), the source pixel Src[0] for every pixel when
// Repeat, else Src[x] for pixel x; ORs Top into every result (0xFF000000 keeps an RGB24
// target's top byte). No colour of the source may exceed its alpha.
void ScalarBlendOver(std::uint32_t* Row, const std::uint32_t* Src, int N, bool Repeat, std::uint32_t Top);
#if GV_RASTER_SSE2
void Sse2BlendOver(std::uint32_t* Row, const std::uint32_t* Src, int N, bool Repeat, std::uint32_t Top);
#endif
void BlendOver(std::uint32_t* Row, const std::uint32_t* Src, int N, bool Repeat, std::uint32_t Top);

// Nearest sampling of a source stretched to at most this many pixels along an axis stays on
// the source's pixels; stretched farther, Cairo's sampling leaves the far end unblended.
constexpr int ExactStretch = 256;

// Blends the premultiplied ARGB32 image Source's rectangle Src over the device rectangle D of
// T, within Clip (all of T when null), as Cairo paints it with nearest sampling, when that can
// be done pixel by pixel: drawn at its size, or stretched along an axis to at most
// ExactStretch pixels with its pixels within Src alike along that axis, and no colour above
// its alpha. Returns false, drawing nothing, otherwise.
bool BlendStraight(const TRasterTarget& T, const TRect& D, const std::vector<TRect>* Clip, cairo_surface_t* Source,
                   const TRect& Src);

}  // namespace vcl
