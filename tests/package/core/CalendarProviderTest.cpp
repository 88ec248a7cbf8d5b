/*
 * Checks the calendar provider base through a descendant that names only the month from a date's
 * whole days. When built, the provider takes the clock's date and asks the descendant once for its
 * names, which are passed in empty. Setting the same date again asks nothing, a new date asks
 * again, and GetMonthName and its kin name another date without touching the stored one. Errors
 * from the descendant pass out of both paths, and building the base class itself raises
 * EAbstractError.
 */
#include "CoreFixtures.h"

using namespace vcl;

namespace {

// Names the month only (by the date's whole days); counts its calls.
class TMonthOnly : public TGVCustomCalendarProvider {
public:
  void GetDateNames(TDateTime Date, std::string& DayName, std::string& MonthName, std::string& YearName) override {
    ++Calls;
    EXPECT_TRUE(DayName.empty() && MonthName.empty() && YearName.empty());
    if (Date < 0) throw EConvertError("no such date");
    MonthName = "M" + std::to_string(static_cast<int>(Date));
  }
  int Calls = 0;
};

class CalendarProvider : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    // A fixed clock, so the date taken at construction is 45000.5 and its month name is M45000.
    SetClock([] { return 45000.5; });
  }
  void TearDown() override {
    SetClock(nullptr);
    TGVTest::TearDown();
  }
};

}  // namespace

TEST_F(CalendarProvider, NamesTheCurrentDateFromConstructionOn) {
  TMonthOnly* p = New<TMonthOnly>(nullptr);
  EXPECT_EQ(p->Date(), 45000.5);
  EXPECT_EQ(p->Calls, 1);  // the descendant's override ran inside the base construction
  EXPECT_EQ(p->MonthName(), "M45000");
  EXPECT_EQ(p->DayName(), "");

  p->SetDate(45000.5);
  EXPECT_EQ(p->Calls, 1);
  p->SetDate(45031);
  EXPECT_EQ(p->MonthName(), "M45031");
  EXPECT_EQ(p->Calls, 2);

  EXPECT_EQ(p->GetMonthName(1), "M1");
  EXPECT_EQ(p->GetDayName(1), "");
  EXPECT_EQ(p->GetYearName(1), "");
  EXPECT_EQ(p->Date(), 45031);
  EXPECT_EQ(p->MonthName(), "M45031");

  EXPECT_THROW(p->GetMonthName(-1), EConvertError);
  EXPECT_THROW(p->SetDate(-1), EConvertError);
  p->Free();
}

TEST_F(CalendarProvider, TheBaseClassCannotNameDates) {
  EXPECT_THROW(New<TGVCustomCalendarProvider>(nullptr), EAbstractError);
}
