// The week frame (see WeekFrame.h) compared with the reference picture week_frame.png: the
// drawing may be made faster, but its pixels stay the same. Every channel of at least 99.9% of
// the pixels is within 2 of the reference, and every text pixel is exactly the reference's.
// Text pixels are those that change when only the font colour changes. Only when the drawing
// is meant to change is the picture written anew, by its own tool:
//   cmake --build <build> --target write_week_frame && <build>/tests/package/weekframe/write_week_frame
#include "WeekFrame.h"

namespace gvtest {
namespace {

TEST_F(WeekFrameTest, PixelsStayThoseOfTheReferencePicture) {
  const TFrame frame = Paint();
  TOwned<TBitmap> ref(New<TBitmap>());
  ref->LoadFromFile(GV_WEEK_FRAME_PNG);
  ASSERT_EQ(ref->Width(), W);
  ASSERT_EQ(ref->Height(), H);
  ref->SetPixelFormat(pf24bit);
  const TFrame expected = ReadFrame(ref.Get());

  // The same frame with red text: the pixels that change are the text's.
  const TColor colour = View->Font()->Color();
  View->Font()->SetColor(colour == clRed ? clBlue : clRed);
  const TFrame recoloured = Paint();
  View->Font()->SetColor(colour);

  long textPixels = 0, textDiffers = 0, off = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t *a = frame.At(x, y), *e = expected.At(x, y);
      const bool text = !std::equal(a, a + 3, recoloured.At(x, y));
      int most = 0;
      for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(a[k] - e[k]));
      if (text) ++textPixels;
      if (text && most > 0) ++textDiffers;
      if (most > 2) ++off;
      if ((most > 2 || (text && most > 0)) && firstX < 0) {
        firstX = x;
        firstY = y;
      }
    }
  // The frame shows text: titles, captions and the ruler.
  EXPECT_GT(textPixels, W * H / 100);
  EXPECT_EQ(textDiffers, 0) << "first difference at " << firstX << "," << firstY;
  EXPECT_LE(off, static_cast<long>(W) * H / 1000) << "first difference at " << firstX << "," << firstY;
  // Painting again gives the same frame.
  EXPECT_EQ(Paint().Bytes, frame.Bytes);
}

}  // namespace
}  // namespace gvtest
