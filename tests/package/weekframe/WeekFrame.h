// The week of a busy day planner (1920 x 1080, 7 days by 3 resources, 15-minute rows, 1,000
// items of every busy status, a few all-day, one selected and one hot) painted with real fonts:
// the frame the week-frame test compares with the reference picture week_frame.png, and that
// the write_week_frame tool writes as that picture.
#pragma once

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

class TWeekView : public TGVDayPlanner {
public:
  void PaintOn(HDC DC) { PaintWindow(DC); }
  void Select(TGVPlanItem* Item) { SelectedItemList()->Add(Item); }
  using TGVDayPlanner::SetHotItem;
};

inline const char* const Rooms[] = {"North", "South", "East"};
inline constexpr int W = 1920, H = 1080;

// One painted frame as rows of B, G, R bytes.
struct TFrame {
  std::vector<uint8_t> Bytes;
  const uint8_t* At(int X, int Y) const { return Bytes.data() + (static_cast<std::size_t>(Y) * W + X) * 3; }
};

inline TFrame ReadFrame(TBitmap* B) {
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

}  // namespace gvtest
