// The timeline scrolled by the user on its horizontal scroll bar with the mouse.
#include <cmath>

#include "TimelineFixture.h"

namespace gvtest {
namespace {

bool Near(TDateTime A, TDateTime B) { return std::fabs(A - B) < 1e-7; }

class TimelineScrollBarTest : public TimelineTest {
protected:
  // A point of the horizontal bar on the screen: X from the client's left, in the bar's middle.
  static TPoint OnBar(TWinControl* V, int X) {
    TPoint p = V->ClientToScreen({X, V->ClientHeight() + GetSystemMetrics(SM_CYHSCROLL) / 2});
    return p;
  }
  static void ClickAt(TPoint P) {
    HostMouseMove(P);
    HostMouseButton(mbLeft, true, P);
    HostMouseButton(mbLeft, false, P);
  }
};

TEST_F(TimelineScrollBarTest, ArrowsPagesAndTheThumbScrollThePlanner) {
  TTimelineView* v = View();
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  ClickAt(OnBar(v, v->ClientWidth() - arrow / 2));  // the right arrow: a column on
  EXPECT_TRUE(Near(v->StartTime(), At(10)));
  ClickAt(OnBar(v, arrow / 2));  // back
  EXPECT_TRUE(Near(v->StartTime(), At(9)));
  ClickAt(OnBar(v, v->ClientWidth() - arrow - 2));  // the page area right of the thumb
  EXPECT_TRUE(Near(v->StartTime(), At(9, 1)));
  // The thumb is mid-track; dragged past the right end it shows the window's last page, and
  // the window moves when it is let go.
  v->SetStartTime(At(9));
  const TDateTime window = v->ScrollStart();
  ASSERT_EQ(v->Bar().nPos, 192);
  TPoint thumb = OnBar(v, v->ClientWidth() / 2);
  HostMouseMove(thumb);
  HostMouseButton(mbLeft, true, thumb);
  HostMouseMove({thumb.X + v->ClientWidth(), thumb.Y});
  EXPECT_TRUE(Near(v->StartTime(), window + 8));
  EXPECT_TRUE(Near(v->ScrollStart(), window));
  HostMouseButton(mbLeft, false, {thumb.X + v->ClientWidth(), thumb.Y});
  EXPECT_TRUE(Near(v->StartTime(), window + 8));
  EXPECT_TRUE(Near(v->ScrollStart(), v->StartTime() - 7));
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
}  // namespace gvtest
