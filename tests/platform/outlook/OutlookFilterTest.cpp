// The restriction filter's date-time texts and conditions, apart from the server.
#include <gtest/gtest.h>

#include "GVTestBase.h"
#include "outlook/OutlookFilter.h"

using namespace vcl;
using namespace gvoutlook;

namespace gvtest {
namespace {

class OutlookFilterTest : public TGVTest {};

// Builds the format settings a locale would give: the date separator, the short date and long time
// patterns, and a time separator that is ':' unless one is given.
TFormatSettings Locale(char DateSep, const std::string& ShortDate, const std::string& LongTime,
                       char TimeSep = ':') {
  TFormatSettings s;
  s.DateSeparator = DateSep;
  s.ShortDateFormat = ShortDate;
  s.LongTimeFormat = LongTime;
  s.TimeSeparator = TimeSep;
  return s;
}

TEST_F(OutlookFilterTest, EveryTextDateTimeToStrWritesReadsBack) {
  // Day-first, year-first, month-name and weekday patterns sit beside the defaults, with 12-hour
  // markers in two spellings and a '.' time separator.
  const TFormatSettings locales[] = {
      TFormatSettings(),
      Locale('.', "dd/MM/yyyy", "HH:mm:ss"),
      Locale('-', "yyyy/mm/dd", "hh:nn:ss"),
      Locale('/', "d MMM yy", "h:mm:ss am/pm"),
      Locale('/', "dddd, MMMM d, yyyy", "h.mm.ss a/p", '.'),
  };
  const TDateTime values[] = {
      EncodeDateTime(2024, 3, 4, 0, 0, 0, 0),    EncodeDateTime(2024, 3, 4, 9, 5, 7, 0),
      EncodeDateTime(2024, 12, 31, 12, 0, 0, 0), EncodeDateTime(2000, 2, 29, 0, 30, 0, 0),
      EncodeDateTime(1999, 1, 1, 23, 59, 59, 0), EncodeDateTime(2030, 7, 15, 12, 30, 0, 0),
  };
  for (const TFormatSettings& l : locales)
    for (TDateTime v : values) {
      // Each value goes out through the "c" format and back through ParseDateTimeText with the
      // same settings. The round trip must give the exact value, the midnights and the leap day
      // 2000-02-29 included.
      std::string text = FormatDateTime("c", v, l);
      // Starts at -1, so a parse that reports success without writing the value still fails the
      // equality check.
      TDateTime back = -1;
      EXPECT_TRUE(ParseDateTimeText(text, l, back)) << text;
      EXPECT_EQ(back, v) << text;
    }
}

TEST_F(OutlookFilterTest, ConditionsAndTheirWindow) {
  TFilter f;
  std::string why;
  ASSERT_TRUE(
      ParseFilter("[End] > \"3/4/2024\" and [Start] <= \"3/5/2024 12:00:00 PM\"", TFormatSettings(), f, why));
  TDateTime day = EncodeDate(2024, 3, 4);
  struct Case {
    double Start, End;
    bool Passes;
  };
  // The filter keeps End > 3/4 00:00 and Start <= 3/5 12:00, which is day + 1.5; the cases sit one
  // step to either side of those two bounds.
  const Case cases[] = {
      {day - 1, day, false},           // ends exactly at the start of the range
      {day - 1, day + OneHour, true},  // runs into it
      {day + 1.5, day + 2, true},      // starts exactly at the end, which <= takes
      {day + 1.5 + OneSecond, day + 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(f.Matches(c.Start, c.End), c.Passes) << c.Start;
  TDateTime low = 0, high = 0;
  // Window takes the low bound from the End condition and the high one from the Start condition.
  ASSERT_TRUE(f.Window(low, high));
  EXPECT_EQ(low, day);
  EXPECT_EQ(high, day + 1.5);
  // Without an upper bound the window stays open, and a refused text leaves the filter alone.
  TFilter open;
  ASSERT_TRUE(ParseFilter("[Start] > \"3/4/2024\"", TFormatSettings(), open, why));
  EXPECT_FALSE(open.Window(low, high));
  EXPECT_FALSE(ParseFilter("[Start] > \"3/4/2024\" or", TFormatSettings(), f, why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(f.Conditions.size(), 2u);
}

}  // namespace
}  // namespace gvtest
