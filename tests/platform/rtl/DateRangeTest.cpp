// Date-times outside the calendar: recognised, refused where they would be written, and
// decoded without undefined conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GVTestBase.h"
#include "rtl/DateUtils.h"

using namespace vcl;

namespace {

class DateRange : public gvtest::TGVTest {};

TEST_F(DateRange, OnlyTheCalendarsDateTimesAreValid) {
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    double Value;
    bool Valid;
  } cases[] = {{0, true},
               {EncodeDate(1, 1, 1), true},
               {EncodeDate(1, 1, 1) - 0.5, true},  // 0001-01-01 12:00 (the time counts away from zero)
               {EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), true},
               {EncodeDate(1, 1, 1) - 1, false},
               {EncodeDate(9999, 12, 31) + 1, false},
               {EncodeDate(9999, 12, 31) + 0.9999999999, false},  // rounds to 10000-01-01
               {std::nan(""), false},
               {inf, false},
               {-inf, false},
               {1e300, false},
               {-1e300, false},
               {std::numeric_limits<double>::max(), false}};
  for (auto& c : cases) {
    EXPECT_EQ(IsValidDateTime(c.Value), c.Valid) << c.Value;
    if (c.Valid) {
      EXPECT_NO_THROW(CheckDateTime(c.Value));
      TDateTime back = 0;
      EXPECT_TRUE(TryISOToDateTime(DateTimeToISO(c.Value), back));
      EXPECT_NEAR(back, c.Value, OneMillisecond) << c.Value;
      continue;
    }
    EXPECT_THROW(CheckDateTime(c.Value), EConvertError);
    EXPECT_THROW(DateTimeToISO(c.Value), EConvertError) << c.Value;
    // Reading them converts nothing out of range (the sanitized build traps that).
    Word y, m, d, h, n, s, z;
    DecodeDateTime(c.Value, y, m, d, h, n, s, z);
    DayOfWeek(c.Value);
    DateOf(c.Value);
    TimeOf(c.Value);
  }
  try {
    CheckDateTime(1e300);
    ADD_FAILURE() << "CheckDateTime(1e300) did not throw";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), FloatToStr(1e300) + " is not a date-time between 0001-01-01 and 9999-12-31");
  }
}

}  // namespace
