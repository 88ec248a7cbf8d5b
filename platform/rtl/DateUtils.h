// TDateTime: days since 30 December 1899 as a double, the fraction being the time of day.
// Decoding rounds to the nearest millisecond first; day and time come from that one value.
// Now comes from an injectable clock; the locale's date and time texts from FormatSettings.
#pragma once

#include <array>
#include <functional>
#include <string>

#include <tembrel/platform/rtl/SysUtils.h>

namespace vcl {

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr double OneMillisecond = 1.0 / MSecsPerDay;
constexpr double OneHour = 1.0 / 24.0;
constexpr double OneMinute = 1.0 / 1440.0;
constexpr double OneSecond = 1.0 / 86400.0;

namespace rtlconsts {
extern const TResourceString SDateTimeOutOfRange;  // "%s is not a date-time between 0001-01-01 and 9999-12-31"
}  // namespace rtlconsts

bool IsLeapYear(Word Year);
Word DaysInAMonth(Word Year, Word Month);

TDateTime EncodeDate(Word Year, Word Month, Word Day);  // EConvertError when invalid
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec);

// True when Value is finite and, rounded to the millisecond, lies between 0001-01-01 00:00:00
// and 9999-12-31 23:59:59.999.
bool IsValidDateTime(TDateTime Value);
// Raises EConvertError SDateTimeOutOfRange unless IsValidDateTime(Value).
void CheckDateTime(TDateTime Value);

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day);
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec);
void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min,
                    Word& Sec, Word& MSec);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime Date);
// The date part (midnight) and the time part of a date-time, after millisecond rounding.
TDateTime DateOf(TDateTime Value);
TDateTime TimeOf(TDateTime Value);
TDateTime IncDay(TDateTime Value, int Days = 1);
// Adds months, clamping the day to the target month's length; keeps the time.
TDateTime IncMonth(TDateTime Value, int Months = 1);
Word YearOf(TDateTime Value);
Word MonthOf(TDateTime Value);
Word DayOf(TDateTime Value);
Word HourOf(TDateTime Value);
Word MinuteOf(TDateTime Value);
// Day of the year, 1 for 1 January.
Word DayOfTheYear(TDateTime Value);

// The clock. Now, Date and Time read it; tests install a function of their own.
using TClockFunction = std::function<TDateTime()>;
TDateTime Now();
TDateTime Date();
TDateTime Time();
void SetClock(TClockFunction Clock);  // empty restores the system clock
TDateTime SystemNow();                 // local time of the operating system

// The locale: English defaults, replaceable as a whole (tests, applications).
struct TFormatSettings {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  std::string ShortDateFormat = "M/d/yyyy";
  std::string LongDateFormat = "dddd, MMMM d, yyyy";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  // Index 0 is Sunday, as DayOfWeek - 1.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  // The locale's LOCALE_ITIME: "0" for a 12-hour clock, "1" for a 24-hour clock.
  std::string ITime = "0";
  // The locale's first day of the week (LOCALE_IFIRSTDAYOFWEEK): 0 Monday ... 6 Sunday.
  int FirstDayOfWeek = 6;
};

TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& Settings);
void ResetFormatSettings();

// The class library's date-time format: c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy
// h hh n nn s ss z zzz t tt am/pm a/p ampm / : and quoted literals; m after h is minutes.
// Whether a date-time format has an am/pm marker ("am/pm", "a/p" or "ampm" outside quoted
// text), which makes its h a 12-hour clock.
bool FormatHasAmPm(const std::string& Format);
std::string FormatDateTime(const std::string& Fmt, TDateTime Value);
std::string FormatDateTime(const std::string& Fmt, TDateTime Value, const TFormatSettings& Settings);
std::string DateToStr(TDateTime Value);
std::string TimeToStr(TDateTime Value);
std::string DateTimeToStr(TDateTime Value);

// ISO-8601 text ("yyyy-mm-dd hh:nn:ss.zzz"; the time is left out at midnight when DateOnly).
// A value outside the calendar raises EConvertError (CheckDateTime).
std::string DateTimeToISO(TDateTime Value);
// Reads "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.zzz]]" or with 'T'; false when not such a text.
bool TryISOToDateTime(const std::string& S, TDateTime& Value);

}  // namespace vcl
