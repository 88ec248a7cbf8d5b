/*
 * Converts between TDateTime day counts and calendar fields, reads the clock, and formats or
 * parses date-time text. Split is the one place a double becomes whole days and milliseconds, and
 * DaysToDate, DayOfWeek, DateOf, TimeOf and DecodeDateTime all start from it, so they round alike.
 * TryEncodeDate and TryEncodeTime go the other way, and their results are joined so that a
 * negative date keeps its time as the fraction's magnitude. The clock and the format settings are
 * function-local statics, replaced as wholes. FormatDateTime walks a format with AppendFormat,
 * which recurses into the settings' own formats.
 */
#include "rtl/DateUtils.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace vcl {

namespace rtlconsts {
const TResourceString SDateTimeOutOfRange{"SDateTimeOutOfRange",
                                          "%s is not a date-time between 0001-01-01 and 9999-12-31"};
}  // namespace rtlconsts

namespace {

// This is the integer form of MSecsPerDay, so the carry test in Split compares integers.
constexpr int64_t MSecsPerDayI = 86400000;
// Days from 1 January 0001 to 30 December 1899.
constexpr int64_t DateDelta = 693594;
// A day count beyond both ends of the calendar; smaller magnitudes convert to integers safely.
constexpr int64_t OutsideCalendar = 100000000;

// Row 0 holds a common year and row 1 a leap year, chosen with IsLeapYear.
const Word MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Splits a date-time into whole days and milliseconds of the day from one rounded value.
// The day is the integral part (toward zero, as the class library counts dates before 1899);
// the time of day is the magnitude of the fraction. A value that is not finite or far outside
// the calendar splits as day 0 of a year outside it, so no conversion overflows.
void Split(TDateTime Value, int64_t& Days, int64_t& MSecs) {
  // Written as a negated comparison so that NaN also takes this branch, since every comparison
  // with NaN is false.
  if (!(std::fabs(Value) < OutsideCalendar)) {
    Days = -OutsideCalendar;
    MSecs = 0;
    return;
  }
  double days = std::trunc(Value);
  // For example, -1.5 gives days -1 and 43200000 ms, which is 1899-12-29 12:00.
  double ms = std::nearbyint(std::fabs(Value - days) * MSecsPerDay);
  Days = static_cast<int64_t>(days);
  MSecs = static_cast<int64_t>(ms);
  // Rounding can reach a whole day. 0.99999999999 gives 86400000 ms, which becomes day 1 at 0 ms.
  if (MSecs >= MSecsPerDayI) {
    MSecs -= MSecsPerDayI;
    Days += Value < 0 ? -1 : 1;
  }
}

// Turns a day number into a calendar date by peeling off 400-, 100-, 4- and 1-year cycles. Day 0
// gives 1899-12-30, and Years, Months and Days are set to 0 before 0001-01-01.
void DaysToDate(int64_t Days, Word& Year, Word& Month, Word& Day) {
  int64_t t = Days + DateDelta;  // days since 0001-01-01
  // Split's out-of-calendar day lands here too.
  if (t <= 0) {
    Year = Month = Day = 0;
    return;
  }
  // t counted 0001-01-01 as 1; from here it counts from 0.
  --t;
  int64_t y = 1;
  const int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  y += (t / D400) * 400;
  t %= D400;
  int64_t i = t / D100;
  int64_t d = t % D100;
  // Only the last day of a 400-year cycle gives 4. It belongs to the cycle's fourth century, so
  // the count is clamped to 3 and the day is put back.
  if (i == 4) {
    --i;
    d += D100;
  }
  y += i * 100;
  y += (d / D4) * 4;
  d %= D4;
  i = d / D1;
  d %= D1;
  // This is the same clamp for the 366th day of a leap year in a four-year cycle.
  if (i == 4) {
    --i;
    d += D1;
  }
  y += i;
  Year = static_cast<Word>(y);
  const Word* md = MonthDays[IsLeapYear(Year) ? 1 : 0];
  Word m = 0;
  while (d >= md[m]) d -= md[m++];
  Month = static_cast<Word>(m + 1);
  Day = static_cast<Word>(d + 1);
}

// An empty function means Now falls back to SystemNow.
TClockFunction& Clock() {
  static TClockFunction clock;
  return clock;
}

TFormatSettings& Settings() {
  static TFormatSettings settings;
  return settings;
}

}  // namespace

bool IsLeapYear(Word Year) { return (Year % 4 == 0) && ((Year % 100 != 0) || (Year % 400 == 0)); }

Word DaysInAMonth(Word Year, Word Month) {
  if (Month < 1 || Month > 12) return 0;
  return MonthDays[IsLeapYear(Year) ? 1 : 0][Month - 1];
}

bool IsValidDateTime(TDateTime Value) {
  int64_t days, ms;
  Split(Value, days, ms);
  // The bounds are the day numbers of 0001-01-01 and 9999-12-31, checked on the rounded day, so
  // 9999-12-31 23:59:59.9999 rounds into the next day and fails.
  return days >= 1 - DateDelta && days <= 2958465;
}

void CheckDateTime(TDateTime Value) {
  if (!IsValidDateTime(Value)) throw EConvertError(Format(rtlconsts::SDateTimeOutOfRange, {FloatToStr(Value)}));
}

bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
  // The day is checked against the month's length, so 29 February passes only in a leap year.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month)) return false;
  const Word* md = MonthDays[IsLeapYear(Year) ? 1 : 0];
  int64_t d = Day;
  for (int m = 0; m < Month - 1; ++m) d += md[m];
  int64_t y = Year - 1;
  // Days before the year, less DateDelta. For 1900-01-01: 1 + 1899*365 + 474 - 18 + 4 - 693594 =
  // 2.
  d += y * 365 + y / 4 - y / 100 + y / 400 - DateDelta;
  Date = static_cast<double>(d);
  return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
  TDateTime d;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError(rtlconsts::SDateEncodeError);
  return d;
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
  if (Hour >= 24 || Min >= 60 || Sec >= 60 || MSec >= 1000) return false;
  Time = (Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
  TDateTime t;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) throw EConvertError(rtlconsts::STimeEncodeError);
  return t;
}

TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec) {
  TDateTime d = EncodeDate(Year, Month, Day);
  TDateTime t = EncodeTime(Hour, Min, Sec, MSec);
  // For a negative date the time is subtracted, so 1899-12-29 12:00 is -1.5, as Split reads it
  // back.
  return d >= 0 ? d + t : d - t;
}

void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min, Word& Sec,
                    Word& MSec) {
  int64_t days, ms;
  Split(Value, days, ms);
  DaysToDate(days, Year, Month, Day);
  Hour = static_cast<Word>(ms / 3600000);
  Min = static_cast<Word>(ms / 60000 % 60);
  Sec = static_cast<Word>(ms / 1000 % 60);
  MSec = static_cast<Word>(ms % 1000);
}

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) {
  Word h, n, s, z;
  DecodeDateTime(Date, Year, Month, Day, h, n, s, z);
}

void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
  Word y, m, d;
  DecodeDateTime(Time, y, m, d, Hour, Min, Sec, MSec);
}

int DayOfWeek(TDateTime Date) {
  int64_t days, ms;
  Split(Date, days, ms);
  // 0001-01-01 is taken as a Monday. Day 0 gives 693594 % 7 = 6, which is 7 (Saturday). The
  // adjustment keeps a negative remainder in 0..6.
  int64_t r = (days + DateDelta) % 7;
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

TDateTime DateOf(TDateTime Value) {
  int64_t days, ms;
  Split(Value, days, ms);
  return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime Value) {
  int64_t days, ms;
  Split(Value, days, ms);
  return static_cast<double>(ms) / MSecsPerDay;
}

TDateTime IncDay(TDateTime Value, int Days) { return Value + Days; }

TDateTime IncMonth(TDateTime Value, int Months) {
  Word y, m, d, h, n, s, z;
  DecodeDateTime(Value, y, m, d, h, n, s, z);
  // Counts months from year 0. For 2024-01-31 plus 1: the total is 2024*12+1, giving February 2024
  // with the day clamped to 29. A result outside years 1..9999 raises through EncodeDate.
  int total = y * 12 + (m - 1) + Months;
  Word ny = static_cast<Word>(total / 12), nm = static_cast<Word>(total % 12 + 1);
  Word nd = std::min<Word>(d, DaysInAMonth(ny, nm));
  return EncodeDateTime(ny, nm, nd, h, n, s, z);
}

Word YearOf(TDateTime Value) {
  Word y, m, d;
  DecodeDate(Value, y, m, d);
  return y;
}

Word MonthOf(TDateTime Value) {
  Word y, m, d;
  DecodeDate(Value, y, m, d);
  return m;
}

Word DayOf(TDateTime Value) {
  Word y, m, d;
  DecodeDate(Value, y, m, d);
  return d;
}

Word HourOf(TDateTime Value) {
  Word h, n, s, z;
  DecodeTime(Value, h, n, s, z);
  return h;
}

Word MinuteOf(TDateTime Value) {
  Word h, n, s, z;
  DecodeTime(Value, h, n, s, z);
  return n;
}

Word DayOfTheYear(TDateTime Value) {
  // The whole-day difference from 1 January, plus 1. 3 February gives 34 - 1 = 33, then 34.
  return static_cast<Word>(DateOf(Value) - EncodeDate(YearOf(Value), 1, 1) + 1);
}

TDateTime SystemNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The milliseconds come from the same instant as the local fields.
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // A leap second (tm_sec 60) is held at 59, which TryEncodeTime accepts.
  return EncodeDateTime(static_cast<Word>(tm.tm_year + 1900), static_cast<Word>(tm.tm_mon + 1),
                        static_cast<Word>(tm.tm_mday), static_cast<Word>(tm.tm_hour), static_cast<Word>(tm.tm_min),
                        static_cast<Word>(std::min(tm.tm_sec, 59)), static_cast<Word>(ms));
}

TDateTime Now() { return Clock() ? Clock()() : SystemNow(); }
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }
void SetClock(TClockFunction C) { Clock() = std::move(C); }

TFormatSettings& FormatSettings() { return Settings(); }
void SetFormatSettings(const TFormatSettings& S) { Settings() = S; }
void ResetFormatSettings() { Settings() = TFormatSettings(); }

// ---------------------------------------------------------------------------------------------
// FormatDateTime

namespace {

std::string Pad(int v, int width) {
  char buf[16];
  // Zero-pads to at least width digits; Pad(7, 2) is "07", and a longer number keeps all its
  // digits.
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

// Only the text side is folded to lower case, so w must be lower case.
bool StartsNoCase(const std::string& s, std::size_t i, const char* w) {
  for (std::size_t k = 0; w[k]; ++k) {
    if (i + k >= s.size()) return false;
    char a = s[i + k], b = w[k];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

bool FormatHasAmPm(const std::string& f) {
  for (std::size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '"' || c == '\'') {
      std::size_t e = f.find(c, i + 1);
      // An unclosed quote makes the rest literal, so no marker is found after it.
      if (e == std::string::npos) return false;
      i = e;
      continue;
    }
    if (StartsNoCase(f, i, "am/pm") || StartsNoCase(f, i, "a/p") || StartsNoCase(f, i, "ampm")) return true;
  }
  return false;
}

namespace {

// Appends Value as format f. Depth stops recursion through c, ddddd, dddddd and t at two levels,
// so a settings format holding c cannot loop.
void AppendFormat(std::string& out, const std::string& f, TDateTime v, const TFormatSettings& fs, int depth) {
  Word y, mo, d, h, n, s, z;
  DecodeDateTime(v, y, mo, d, h, n, s, z);
  bool ampm = FormatHasAmPm(f);
  // Set by h. Cases that end with continue keep it, and those that break clear it at the end. So
  // in "h:mm", the ':' keeps it and mm is minutes.
  bool lastWasHour = false;
  for (std::size_t i = 0; i < f.size();) {
    char c = f[i];
    char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    auto run = [&](char ch) {
      std::size_t k = i;
      while (k < f.size() && ((f[k] | 0x20) == ch)) ++k;
      return k - i;
    };
    if (c == '"' || c == '\'') {
      std::size_t e = f.find(c, i + 1);
      if (e == std::string::npos) e = f.size();
      out.append(f, i + 1, e - i - 1);
      i = e + 1;
      continue;
    }
    // The longer markers are tried first, and an a that starts none of them is copied as text.
    if (lc == 'a') {
      if (StartsNoCase(f, i, "am/pm")) {
        bool upper = f[i] == 'A';
        std::string t = h < 12 ? "am" : "pm";
        out += upper ? UpperCase(t) : t;
        i += 5;
        continue;
      }
      if (StartsNoCase(f, i, "a/p")) {
        out += (h < 12) ? (f[i] == 'A' ? "A" : "a") : (f[i] == 'A' ? "P" : "p");
        i += 3;
        continue;
      }
      if (StartsNoCase(f, i, "ampm")) {
        out += h < 12 ? fs.TimeAMString : fs.TimePMString;
        i += 4;
        continue;
      }
      out += c;
      ++i;
      continue;
    }
    switch (lc) {
      case 'c':
        // The time is added only when it is not midnight.
        if (depth < 2) {
          AppendFormat(out, fs.ShortDateFormat, v, fs, depth + 1);
          if (TimeOf(v) != 0) {
            out += ' ';
            AppendFormat(out, fs.LongTimeFormat, v, fs, depth + 1);
          }
        }
        ++i;
        break;
      case 'y': {
        std::size_t k = run('y');
        out += k <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
        i += k;
        break;
      }
      case 'm': {
        std::size_t k = run('m');
        // m right after an hour (or before seconds) means minutes
        bool minutes = lastWasHour && k <= 2;
        // Without a preceding hour, m or mm followed by blanks or separators and then s is minutes
        // too, as in "mm:ss".
        if (!minutes && k <= 2) {
          std::size_t j = i + k;
          while (j < f.size() && (f[j] == ' ' || f[j] == ':' || f[j] == fs.TimeSeparator)) ++j;
          if (j < f.size() && (f[j] | 0x20) == 's') minutes = true;
        }
        if (minutes) out += k == 1 ? std::to_string(n) : Pad(n, 2);
        else if (k == 1) out += std::to_string(mo);
        else if (k == 2) out += Pad(mo, 2);
        else if (k == 3) out += fs.ShortMonthNames[mo - 1];
        else out += fs.LongMonthNames[mo - 1];
        i += k;
        lastWasHour = false;
        continue;
      }
      case 'd': {
        std::size_t k = run('d');
        // This index matches the day-name arrays, 0 being Sunday.
        int dow = DayOfWeek(v) - 1;
        if (k == 1) out += std::to_string(d);
        else if (k == 2) out += Pad(d, 2);
        else if (k == 3) out += fs.ShortDayNames[dow];
        else if (k == 4) out += fs.LongDayNames[dow];
        else if (depth < 2) AppendFormat(out, k == 5 ? fs.ShortDateFormat : fs.LongDateFormat, v, fs, depth + 1);
        i += k;
        break;
      }
      case 'h': {
        std::size_t k = run('h');
        int hh = h;
        if (ampm) {
          hh = h % 12;
          if (hh == 0) hh = 12;
        }
        // With an am/pm marker, hour 0 shows 12 and 13 shows 1.
        out += k == 1 ? std::to_string(hh) : Pad(hh, 2);
        i += k;
        lastWasHour = true;
        continue;
      }
      case 'n': {
        std::size_t k = run('n');
        out += k == 1 ? std::to_string(n) : Pad(n, 2);
        i += k;
        break;
      }
      case 's': {
        std::size_t k = run('s');
        out += k == 1 ? std::to_string(s) : Pad(s, 2);
        i += k;
        break;
      }
      case 'z': {
        std::size_t k = run('z');
        // z gives the milliseconds unpadded, and zzz or longer pads them to three digits.
        out += k >= 3 ? Pad(z, 3) : std::to_string(z);
        i += k;
        break;
      }
      case 't': {
        std::size_t k = run('t');
        if (depth < 2) AppendFormat(out, k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, v, fs, depth + 1);
        i += k;
        break;
      }
      case '/':
        out += fs.DateSeparator;
        ++i;
        break;
      case ':':
        out += fs.TimeSeparator;
        ++i;
        // continue keeps lastWasHour, so "h:m" reads m as minutes.
        continue;
      default:
        out += c;
        ++i;
        continue;
    }
    // Reached by the cases that break (y, c, d, n, s, z, t, /), so an m after them is a month.
    lastWasHour = false;
  }
}

}  // namespace

std::string FormatDateTime(const std::string& Fmt, TDateTime Value, const TFormatSettings& Settings) {
  std::string out;
  // An empty format prints as c, the short date plus any time.
  AppendFormat(out, Fmt.empty() ? "c" : Fmt, Value, Settings, 0);
  return out;
}

std::string FormatDateTime(const std::string& Fmt, TDateTime Value) {
  return FormatDateTime(Fmt, Value, FormatSettings());
}

std::string DateToStr(TDateTime Value) { return FormatDateTime("ddddd", Value); }
std::string TimeToStr(TDateTime Value) { return FormatDateTime("tt", Value); }
std::string DateTimeToStr(TDateTime Value) { return FormatDateTime("c", Value); }

std::string DateTimeToISO(TDateTime Value) {
  CheckDateTime(Value);
  Word y, m, d, h, n, s, z;
  DecodeDateTime(Value, y, m, d, h, n, s, z);
  char buf[64];
  // Milliseconds are written only when they are not zero.
  if (z)
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u", y, m, d, h, n, s, z);
  else
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", y, m, d, h, n, s);
  return buf;
}

bool TryISOToDateTime(const std::string& S, TDateTime& Value) {
  unsigned y = 0, mo = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
  std::string t = Trim(S);
  int consumed = 0;
  // %n must reach 10, so "2024-1-05" (9 characters) is rejected.
  if (std::sscanf(t.c_str(), "%4u-%2u-%2u%n", &y, &mo, &d, &consumed) != 3 || consumed != 10) return false;
  TDateTime date;
  if (!TryEncodeDate(static_cast<Word>(y), static_cast<Word>(mo), static_cast<Word>(d), date)) return false;
  std::string rest = t.substr(10);
  if (!rest.empty()) {
    if (rest[0] != ' ' && rest[0] != 'T') return false;
    rest = rest.substr(1);
    int c2 = 0;
    if (std::sscanf(rest.c_str(), "%2u:%2u%n", &h, &n, &c2) != 2 || c2 != 5) return false;
    std::string r2 = rest.substr(5);
    if (!r2.empty()) {
      int c3 = 0;
      if (std::sscanf(r2.c_str(), ":%2u%n", &s, &c3) != 1 || c3 != 3) return false;
      r2 = r2.substr(3);
      if (!r2.empty()) {
        // The fraction is a point and one to three digits.
        if (r2[0] != '.' || r2.size() < 2 || r2.size() > 4) return false;
        // Padding on the right reads ".5" as 500 ms.
        std::string frac = r2.substr(1);
        for (char c : frac)
          if (c < '0' || c > '9') return false;
        while (frac.size() < 3) frac += '0';
        z = static_cast<unsigned>(std::stoi(frac));
      }
    }
  }
  TDateTime time;
  if (!TryEncodeTime(static_cast<Word>(h), static_cast<Word>(n), static_cast<Word>(s), static_cast<Word>(z), time))
    return false;
  // Joined as in EncodeDateTime, so a date before 1899-12-30 keeps its time as the fraction's
  // magnitude.
  Value = date >= 0 ? date + time : date - time;
  return true;
}

}  // namespace vcl
