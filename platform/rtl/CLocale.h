// The user's regional settings as the C library holds them: the date and time formats, the day
// and month names, the clock and the first day of the week of a locale's LC_TIME category,
// read with nl_langinfo into the platform's TFormatSettings.
#pragma once

#include <string>

#include <tembrel/platform/rtl/DateUtils.h>

namespace vcl {

// Fills Settings from the LC_TIME category of the locale Name ("" is the user's own, as LC_ALL,
// LC_TIME or LANG name it) and returns true; the separators of numbers are left alone. Returns
// false, with Settings untouched, when the locale is not installed.
bool ReadCLocaleFormats(const std::string& Name, TFormatSettings& Settings);

// The platform's date-time format of a strftime pattern: "%d.%m.%Y" gives dd"."mm"."yyyy and
// "%I:%M:%S %p" hh:nn:ss" "ampm. Other text is quoted; a directive without a counterpart (a
// time zone, a week number) is left out.
std::string StrftimeToFormat(const std::string& Pattern);

}  // namespace vcl
