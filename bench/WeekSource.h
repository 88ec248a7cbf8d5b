// The source and the view of the week benchmarks. The source: 99,000 items over the year around the week shown and
// 1,000 inside it (or InWeek), one to three hours long, a few all-day, in three rooms.
#pragma once

#include <cstdint>
#include <string>

#include "GVDay.h"
#include "controls/Forms.h"
#include "rtl/Lifetime.h"

namespace benchweek {

inline const char* const Rooms[] = {"North", "South", "East"};

inline void Fill(TGVPlannerSource* Source, vcl::TDateTime Week, int InWeek = 1000) {
  using namespace vcl;
  uint32_t seed = 4711;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  const TDateTime yearStart = Week - 182;
  auto add = [&](TDateTime Day, int i) {
    const double start = Day + (7 + next(11)) / 24.0 + next(4) * 0.25 / 24.0;
    const bool allDay = i % 50 == 0;
    Source->AddItem(Rooms[i % 3], "Meeting " + std::to_string(i), allDay ? Trunc(start) : start,
                    allDay ? Trunc(start) + 1 : start + (1 + next(3)) / 24.0, allDay, false,
                    static_cast<TColor>(next(0xFFFFFF)), static_cast<TGVBusyStatus>(i % 4));
  };
  auto update = UpdateGuard(Source);
  for (int i = 0; i < 99000; ++i) {
    TDateTime day = yearStart + next(365);
    while (day >= Week && day < Week + 7) day = yearStart + next(365);
    add(day, i);
  }
  for (int i = 0; i < InWeek; ++i) add(Week + next(7), 99000 + i);
}

// The view: a 1920 x 1080 week of View on Form, 7 days by the three rooms grouped by date,
// 15-minute rows, showing Source.
inline void SetUpWeek(TGVDayPlanner* View, vcl::TForm* Form, TGVCustomSource* Source, vcl::TDateTime Week) {
  using namespace vcl;
  View->SetParent(Form);
  View->SetBorderStyle(bsNone);
  View->SetBounds(0, 0, 1920, 1080);
  View->Resources()->BeginUpdate();
  for (const char* room : Rooms) View->Resources()->Add()->SetName(room);
  View->Resources()->EndUpdate();
  View->SetGroupBy(grDate);
  View->SetTimeScale(ts15Minutes);
  View->SetDate(Week);
  View->SetViewMode(vmWeek);
  View->SetSource(Source);
}

}  // namespace benchweek
