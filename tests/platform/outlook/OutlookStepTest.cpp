// Series that step by whole days or weeks are expanded from their window on; what they give
// is what libical's iterator gives walking them from their first occurrence.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <string>
#include <vector>

#include "outlook/Recurrence.h"
#include "rtl/DateUtils.h"

using namespace vcl;
using namespace gvoutlook;

namespace gvtest {
namespace {

// The local starts of the occurrences of Series in [Low, High] by a plain walk of its rule.
std::vector<TDateTime> Walked(const TAppointmentData& Series, icaltimezone* Zone, TDateTime Low, TDateTime High) {
  std::vector<TDateTime> starts;
  icaltimetype first = Series.AllDayEvent ? ToIcal(Series.Start, true) : InZone(Series.Start, Zone);
  first.zone = nullptr;
  icalrecur_iterator* it = icalrecur_iterator_new(icalrecurrencetype_from_string(Series.RRule.c_str()), first);
  if (!it) return starts;
  for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
    if (!Series.AllDayEvent) t.zone = Zone;
    TDateTime start;
    if (!FromIcal(t, start) || start > High) break;
    if (start + (Series.End - Series.Start) >= Low) starts.push_back(start);
  }
  icalrecur_iterator_free(it);
  return starts;
}

TEST(OutlookSteps, DaysAndWeeksStepAsTheIteratorWalks) {
  const char* const rules[] = {
      "FREQ=DAILY",
      "FREQ=DAILY;INTERVAL=3;COUNT=40",
      "FREQ=WEEKLY;COUNT=500",
      "FREQ=WEEKLY;INTERVAL=2;UNTIL=20250101T090000",
      "FREQ=WEEKLY;UNTIL=20240305",
      "FREQ=DAILY;UNTIL=20241027T023000",
      "FREQ=DAILY;INTERVAL=1000",
  };
  struct TStart {
    const char* Zone;  // "" floating, "date" all day, else a TZID
    icaltimetype Wall;
  };
  const TStart starts[] = {
      {"", icaltime_from_string("20240101T090000")},
      {"date", icaltime_from_string("20240101")},
      {"Europe/Berlin", icaltime_from_string("20231029T023000")},  // the repeated hour
      {"America/New_York", icaltime_from_string("20240310T023000")},  // the hour that never comes
  };
  const struct {
    TDateTime Low, High;
  } windows[] = {
      {EncodeDate(2024, 3, 1), EncodeDate(2024, 4, 1)},
      {EncodeDate(2024, 10, 20), EncodeDate(2024, 11, 5)},
      {EncodeDate(2000, 1, 1), EncodeDate(2000, 2, 1)},
      {EncodeDate(2582, 12, 1), EncodeDate(2583, 3, 1)},
  };
  for (const TStart& s : starts)
    for (const char* rule : rules)
      for (const auto& w : windows) {
        const std::string zoneName = s.Zone;
        icaltimezone* zone = zoneName == "" || zoneName == "date" ? nullptr : ZoneOf(zoneName, nullptr);
        TAppointmentData series;
        series.AllDayEvent = zoneName == "date";
        series.TimeZone = zone ? zoneName : "";
        icaltimetype wall = s.Wall;
        wall.zone = zone;
        ASSERT_TRUE(FromIcal(wall, series.Start)) << s.Zone;
        series.End = series.Start + (series.AllDayEvent ? 1 : 1 / 24.0);
        series.RRule = rule;
        TCountedEnds ends;
        std::vector<TDateTime> expanded;
        for (const TAppointmentData& a : ExpandSeries(series, zone, w.Low, w.High, ends))
          expanded.push_back(a.Start);
        EXPECT_EQ(expanded, Walked(series, zone, w.Low, w.High))
            << rule << " from " << icaltime_as_ical_string(s.Wall) << " " << s.Zone << " in "
            << DateTimeToStr(w.Low);
      }
}

}  // namespace
}  // namespace gvtest
