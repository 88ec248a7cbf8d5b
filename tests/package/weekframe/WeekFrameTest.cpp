// The week of a busy day planner (1920 x 1080, 7 days by 3 resources, 15-minute rows, 1,000
// items of every busy status, a few all-day, one selected and one hot) painted with real fonts
// and compared with the reference picture week_frame.png: the drawing may be made faster, but
// its pixels stay the same. Every channel of at least 99.9% of the pixels is within 2 of the
// reference, and every text pixel is exactly the reference's. Text pixels are those that
// change when only the font colour changes.
//
// GV_WRITE_WEEK_FRAME=1 writes the picture anew instead of comparing (only when the drawing is
// meant to change).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GVDay.h"
#include "GVTestBase.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "rtl/Lifetime.h"

using namespace vcl;

namespace gvtest {
namespace {

class TWeekView : public TGVDayPlanner {
public:
  void PaintOn(HDC DC) { PaintWindow(DC); }
  void Select(TGVPlanItem* Item) { SelectedItemList()->Add(Item); }
  using TGVDayPlanner::SetHotItem;
};

const char* const Rooms[] = {"North", "South", "East"};
constexpr int W = 1920, H = 1080;

// One painted frame as rows of B, G, R bytes.
struct TFrame {
  std::vector<uint8_t> Bytes;
  const uint8_t* At(int X, int Y) const { return Bytes.data() + (static_cast<std::size_t>(Y) * W + X) * 3; }
};

TFrame ReadFrame(TBitmap* B) {
  TFrame f;
  f.Bytes.reserve(static_cast<std::size_t>(W) * H * 3);
  for (int y = 0; y < H; ++y) {
    const uint8_t* line = B->ScanLine(y);
    f.Bytes.insert(f.Bytes.end(), line, line + W * 3);
  }
  return f;
}

class WeekFrameTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    Form = Own(New<TForm>(nullptr));
    Form->SetBounds(0, 0, W, H);
    auto* source = New<TGVPlannerSource>(Form);
    const TDateTime week = EncodeDate(2024, 6, 3);
    uint32_t seed = 4711;
    auto next = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    std::vector<TGVPlanItem*> items;
    {
      auto update = UpdateGuard(source);
      for (int i = 0; i < 1000; ++i) {
        const TDateTime day = week + next(7);
        const double start = day + (7 + next(11)) / 24.0 + next(4) * 0.25 / 24.0;
        const bool allDay = i % 50 == 0;
        items.push_back(source->AddItem(Rooms[i % 3], "Meeting " + std::to_string(i), allDay ? Trunc(start) : start,
                                        allDay ? Trunc(start) + 1 : start + (1 + next(3)) / 24.0, allDay, false,
                                        static_cast<TColor>(next(0xFFFFFF)), static_cast<TGVBusyStatus>(i % 4)));
      }
    }
    View = New<TWeekView>(Form);
    View->SetParent(Form);
    View->SetBorderStyle(bsNone);
    View->SetBounds(0, 0, W, H);
    View->Resources()->BeginUpdate();
    for (const char* room : Rooms) View->Resources()->Add()->SetName(room);
    View->Resources()->EndUpdate();
    View->SetGroupBy(grDate);
    View->SetTimeScale(ts15Minutes);
    View->SetDate(week);
    View->SetViewMode(vmWeek);
    View->SetSource(source);
    Form->Show();
    HeadlessHost()->ProcessMessages();
    // Items above the first row shown, so the bar shows its arrow.
    View->SetTopRow(34);
    View->Select(items[7]);
    View->SetHotItem(items[11]);
  }

  TFrame Paint() {
    TOwned<TBitmap> b(New<TBitmap>());
    b->SetPixelFormat(pf24bit);
    b->SetSize(W, H);
    View->PaintOn(b->Canvas());
    return ReadFrame(b.Get());
  }

  TForm* Form = nullptr;
  TWeekView* View = nullptr;
};

TEST_F(WeekFrameTest, PixelsStayThoseOfTheReferencePicture) {
  const TFrame frame = Paint();
  if (const char* w = std::getenv("GV_WRITE_WEEK_FRAME"); w && std::string(w) == "1") {
    TOwned<TBitmap> out(New<TBitmap>());
    out->SetPixelFormat(pf24bit);
    out->SetSize(W, H);
    for (int y = 0; y < H; ++y) std::copy_n(frame.At(0, y), W * 3, out->ScanLine(y));
    out->SaveToFile(GV_WEEK_FRAME_PNG);
    GTEST_SKIP() << "wrote " << GV_WEEK_FRAME_PNG;
  }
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
