// Writes the week frame (see WeekFrame.h) as the reference picture week_frame.png that the
// week-frame test compares with; run only when the drawing is meant to change.
#include "WeekFrame.h"

namespace gvtest {
namespace {

TEST_F(WeekFrameTest, WritesTheReferencePicture) {
  const TFrame frame = Paint();
  TOwned<TBitmap> out(New<TBitmap>());
  out->SetPixelFormat(pf24bit);
  out->SetSize(W, H);
  for (int y = 0; y < H; ++y) std::copy_n(frame.At(0, y), W * 3, out->ScanLine(y));
  out->SaveToFile(GV_WEEK_FRAME_PNG);
  std::printf("wrote %s\n", GV_WEEK_FRAME_PNG);
}

}  // namespace
}  // namespace gvtest
