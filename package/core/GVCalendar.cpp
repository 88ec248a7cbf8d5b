// The alternate calendar provider.
#include "GVPlanners.h"

using vcl::TDateTime;

// Setting the date to now fills the cached day, month and year names through the descendant's
// GetDateNames.
void TGVCustomCalendarProvider::Create(vcl::TComponent* AOwner) {
  vcl::TComponent::Create(AOwner);
  SetDate(vcl::Now());
}

// A descendant must override this. Otherwise construction already fails, because Create calls
// SetDate.
void TGVCustomCalendarProvider::GetDateNames(TDateTime, std::string&, std::string&, std::string&) {
  vcl::AbstractError();
}

void TGVCustomCalendarProvider::SetDate(TDateTime Value) {
  // An unchanged date keeps its names. The names are cleared first, so an override that leaves one
  // unset yields an empty name.
  if (Value == FDate) return;
  FDate = Value;
  FDayName.clear();
  FMonthName.clear();
  FYearName.clear();
  GetDateNames(FDate, FDayName, FMonthName, FYearName);
}

// Computes the names for any date without touching the cached names of FDate.
std::string TGVCustomCalendarProvider::GetDayName(TDateTime Date) {
  std::string day, month, year;
  GetDateNames(Date, day, month, year);
  return day;
}

std::string TGVCustomCalendarProvider::GetMonthName(TDateTime Date) {
  std::string day, month, year;
  GetDateNames(Date, day, month, year);
  return month;
}

std::string TGVCustomCalendarProvider::GetYearName(TDateTime Date) {
  std::string day, month, year;
  GetDateNames(Date, day, month, year);
  return year;
}
