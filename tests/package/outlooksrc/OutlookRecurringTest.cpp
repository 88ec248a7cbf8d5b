// Recurring series through the source: a series the server cannot expand, and single
// occurrences saved and deleted on their own.
#include <cmath>
#include <string>
#include <vector>

#include "GVConsts.h"
#include "OutlookSourceFixture.h"

using namespace vcl;
using gvtest::Calendar;
using gvtest::Day;
using gvtest::FileText;
using gvtest::OutlookSourceTest;

namespace {

// A single appointment and a series whose COUNT cannot be counted up to March 2024.
const char* const Uncountable =
    "BEGIN:VEVENT\r\nUID:plain\r\nSUMMARY:Plain\r\nDTSTART:20240304T090000\r\nDTEND:20240304T100000\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:odd\r\nSUMMARY:Odd minutes\r\nDTSTART:20200101T000000\r\nDURATION:PT1M\r\n"
    "RRULE:FREQ=MINUTELY;BYSECOND=0;COUNT=1000000000\r\nEND:VEVENT\r\n";

}  // namespace

// The others show; the read reports one error naming the series, and later reads do not
// report it again.
TEST_F(OutlookSourceTest, AnUncountableSeriesIsReportedOnceAndTheOthersShow) {
  const std::string file = gvoutlook::CalendarFile(StoreDir, Calendar);
  gvtest::EditFile(file, [](const std::string& Text) { return gvtest::WithEvent(Text, Uncountable); });
  AddCalendar(Calendar);
  Source->SetActive(true);
  std::vector<std::string> errors;
  for (int week = 0; week < 3; ++week) {
    try {
      Source->RequestItems(Day(0, 7 * week), Day(0, 7 * week + 7));
    } catch (const Exception& e) {
      errors.push_back(e.Message());
    }
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"Odd minutes\""), std::string::npos) << errors[0];
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Plain"}));
}
