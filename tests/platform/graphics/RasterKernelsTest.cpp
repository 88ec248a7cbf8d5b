// The raster kernels: each scalar reference against what its pixels mean, and each vector path
// against the scalar one on random input (where the build has both).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/Raster.h"

using namespace vcl;

namespace {

// Channel c (0 blue, 1 green, 2 red, 3 alpha) of a raster pixel.
int Channel(std::uint32_t P, int C) { return static_cast<int>((P >> (8 * C)) & 0xFF); }
// X / 255 rounded to the nearest (never a tie: 255 is odd).
int Div255(int X) { return (2 * X + 255) / 510; }

std::uint32_t Premultiplied(std::mt19937& R) {
  const std::uint32_t a = R() % 256;
  std::uint32_t p = a << 24;
  for (int c = 0; c < 3; ++c) p |= (a ? R() % (a + 1) : 0) << (8 * c);
  return p;
}

// Coverages with whole groups of none and of full ink among them, as glyph masks have.
std::vector<std::uint8_t> Coverages(std::mt19937& R, int N) {
  std::vector<std::uint8_t> m(static_cast<std::size_t>(N));
  for (int x = 0; x < N; x += 4) {
    const unsigned kind = R() % 3;
    for (int k = x; k < std::min(N, x + 4); ++k)
      m[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : R() % 256);
  }
  return m;
}

// The gradient's colours (COLORREF: red in the low byte) for every step, each channel the
// truncated share of the way, in the raster's channel order.
TEST(RasterKernels, ScalarGradientStepsAreTheTruncatedShareOfTheWay) {
  struct TCase {
    std::uint32_t From, To;
    int N;
  };
  const TCase cases[] = {{0x0000FF, 0xFF0000, 7}, {0x10FA0A, 0xFF0AFA, 100}, {0xFFFFFF, 0x000000, 1},
                         {0x123456, 0x654321, 3000}, {0x5A5A5A, 0x5A5A5A, 9}};
  for (const TCase& k : cases) {
    TScalarGradientSteps steps(k.From, k.To, k.N);
    for (int i = 0; i < k.N; ++i) {
      const std::uint32_t px = steps.Next();
      ASSERT_EQ(Channel(px, 3), 255);
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;  // blue, green, red of the COLORREF
        const int a = static_cast<int>((k.From >> shift) & 0xFF), b = static_cast<int>((k.To >> shift) & 0xFF);
        ASSERT_EQ(Channel(px, c), a + (b - a) * i / k.N) << "channel " << c << " step " << i << " of " << k.N;
      }
    }
  }
}

// Every length up to past the vector paths' limits sets exactly its pixels, nothing beside.
TEST(RasterKernels, ScalarFillsAndCopiesSetExactlyTheirPixels) {
  std::vector<std::uint32_t> source(48);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = 0x01000000u * static_cast<std::uint32_t>(i + 1) + 7;
  for (int n = 0; n <= 40; ++n) {
    std::vector<std::uint32_t> filled(48, 0xDEADBEEF), copied(48, 0xDEADBEEF);
    ScalarFillPixels(filled.data() + 4, n, 0x00ABCDEF);
    ScalarCopyPixels(copied.data() + 4, source.data() + 2, n);
    for (int i = 0; i < 48; ++i) {
      const bool in = i >= 4 && i < 4 + n;
      ASSERT_EQ(filled[static_cast<std::size_t>(i)], in ? 0x00ABCDEFu : 0xDEADBEEFu) << "fill " << n << " at " << i;
      ASSERT_EQ(copied[static_cast<std::size_t>(i)], in ? source[static_cast<std::size_t>(i - 2)] : 0xDEADBEEFu)
          << "copy " << n << " at " << i;
    }
  }
}

// Over, with a coverage mask and with a premultiplied source: each channel's products
// rounded as pixman rounds them.
TEST(RasterKernels, ScalarBlendsRoundEachProduct) {
  std::mt19937 r(17);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(r() % 40);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(n)), src(static_cast<std::size_t>(n));
    for (auto& p : row) p = r();
    for (auto& p : src) p = Premultiplied(r);
    const std::uint32_t pixel = 0xFF000000u | (r() & 0xFFFFFF);
    const std::vector<std::uint8_t> mask = Coverages(r, n);
    std::vector<std::uint32_t> masked = row, over = row;
    ScalarBlendRow(masked.data(), mask.data(), n, 0, pixel);
    const bool repeat = round % 2 == 1;
    const std::uint32_t top = round % 4 < 2 ? 0 : 0xFF000000u;
    ScalarBlendOver(over.data(), src.data(), n, repeat, top);
    for (int x = 0; x < n; ++x) {
      const std::size_t i = static_cast<std::size_t>(x);
      const int m = mask[i];
      const std::uint32_t s = src[repeat ? 0 : i];
      for (int c = 0; c < 4; ++c) {
        const int d = Channel(row[i], c);
        ASSERT_EQ(Channel(masked[i], c), Div255(Channel(pixel, c) * m) + Div255(d * (255 - m))) << x << "," << c;
        const int want = c == 3 && top ? 255 : Channel(s, c) + Div255(d * (255 - Channel(s, 3)));
        ASSERT_EQ(Channel(over[i], c), want) << x << "," << c;
      }
    }
  }
}

#if GV_RASTER_SSE2
// The vector paths give the scalar pixels on random input, every length and offset.
TEST(RasterKernels, VectorPathsGiveTheScalarPixels) {
  std::mt19937 r(4711);
  for (int round = 0; round < 400; ++round) {
    const std::uint32_t from = r() & 0xFFFFFF, to = r() & 0xFFFFFF;
    const int steps = 1 + static_cast<int>(r() % (round % 2 ? 3000 : 40));
    TScalarGradientSteps scalar(from, to, steps);
    TSse2GradientSteps vector(from, to, steps);
    for (int i = 0; i < steps; ++i) ASSERT_EQ(vector.Next(), scalar.Next()) << "gradient step " << i;

    const int n = static_cast<int>(r() % 41), at = static_cast<int>(r() % 4);
    std::vector<std::uint32_t> a(64), b(64), src(64);
    for (auto& p : a) p = r();
    for (auto& p : src) p = Premultiplied(r);
    b = a;
    const std::uint32_t v = r();
    ScalarFillPixels(a.data() + at, n, v);
    Sse2FillPixels(b.data() + at, n, v);
    ASSERT_EQ(a, b) << "fill " << n;
    ScalarCopyPixels(a.data() + at, src.data() + 5, n);
    Sse2CopyPixels(b.data() + at, src.data() + 5, n);
    ASSERT_EQ(a, b) << "copy " << n;

    // The mask's spare coverages are zeros, as a glyph mask's stride pads them.
    const int spare = static_cast<int>(r() % 4);
    std::vector<std::uint8_t> mask = Coverages(r, n + spare);
    std::fill(mask.begin() + n, mask.end(), 0);
    const std::uint32_t pixel = 0xFF000000u | (r() & 0xFFFFFF);
    ScalarBlendRow(a.data() + at, mask.data(), n, spare, pixel);
    Sse2BlendRow(b.data() + at, mask.data(), n, spare, pixel);
    ASSERT_EQ(a, b) << "blend row " << n;

    const bool repeat = r() % 2;
    const std::uint32_t top = r() % 2 ? 0xFF000000u : 0;
    ScalarBlendOver(a.data() + at, src.data() + 3, n, repeat, top);
    Sse2BlendOver(b.data() + at, src.data() + 3, n, repeat, top);
    ASSERT_EQ(a, b) << "blend over " << n;
  }
}
#endif

}  // namespace
