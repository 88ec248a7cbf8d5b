#include "rtl/CLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "rtl/Lifetime.h"

namespace vcl {

namespace {

// The platform's format of one strftime conversion (without its '%' and flags); empty for one
// it leaves out.
std::string Directive(char C) {
  switch (C) {
    case 'd': return "dd";
    case 'e': return "d";
    case 'm': return "mm";
    case 'y': return "yy";
    case 'Y':
    case 'G': return "yyyy";
    case 'b':
    case 'h': return "mmm";
    case 'B': return "mmmm";
    case 'a': return "ddd";
    case 'A': return "dddd";
    case 'H':
    case 'I': return "hh";
    case 'k':
    case 'l': return "h";
    case 'M': return "nn";
    case 'S': return "ss";
    case 'p':
    case 'P': return "ampm";
    case 'D': return "mm/dd/yy";
    case 'F': return "yyyy-mm-dd";
    case 'R': return "hh:nn";
    case 'T': return "hh:nn:ss";
    case 'r': return "hh:nn:ss\" \"ampm";
    case 'n':
    case 't': return "\" \"";
    default: return "";
  }
}

}  // namespace

std::string StrftimeToFormat(const std::string& Pattern) {
  std::string out, literal;
  const auto flush = [&] {
    if (literal.empty()) return;
    out += '"' + literal + '"';
    literal.clear();
  };
  for (std::size_t i = 0; i < Pattern.size(); ++i) {
    const char c = Pattern[i];
    if (c != '%' || i + 1 >= Pattern.size()) {
      // The separators keep their meaning: the locale's own are set from the same pattern.
      if (c == '/' || c == ':') {
        flush();
        out += c;
      } else if (c != '"') {
        literal += c;
      }
      continue;
    }
    // Flags (no padding, padding with blanks or zeros, case) and the width are not kept: a
    // "-" asks for no padding, which the one-letter forms give.
    std::size_t j = i + 1;
    bool unpadded = false;
    while (j < Pattern.size() && std::strchr("-_0^#", Pattern[j])) unpadded |= Pattern[j++] == '-';
    while (j < Pattern.size() && Pattern[j] >= '0' && Pattern[j] <= '9') ++j;
    if (j < Pattern.size() && (Pattern[j] == 'E' || Pattern[j] == 'O')) ++j;
    if (j >= Pattern.size()) break;
    i = j;
    if (Pattern[j] == '%') {
      literal += '%';
      continue;
    }
    std::string d = Directive(Pattern[j]);
    if (d.empty()) continue;
    flush();
    if (unpadded && (d == "dd" || d == "mm" || d == "hh")) d.resize(1);
    out += d;
  }
  flush();
  return out;
}

namespace {

// The separator a pattern puts between its first two fields (Fallback when it has none).
char SeparatorOf(const std::string& Pattern, char Fallback) {
  for (std::size_t i = 0; i + 1 < Pattern.size(); ++i) {
    if (Pattern[i] != '%') continue;
    std::size_t j = i + 1;
    while (j < Pattern.size() && std::strchr("-_0^#EO", Pattern[j])) ++j;
    if (j + 1 < Pattern.size() && Pattern[j + 1] != '%') return Pattern[j + 1];
    i = j;
  }
  return Fallback;
}

// Whether a pattern shows the time on a 12-hour clock.
bool TwelveHours(const std::string& Pattern) {
  for (std::size_t i = 0; i + 1 < Pattern.size(); ++i)
    if (Pattern[i] == '%' && std::strchr("Ilpr", Pattern[i + 1])) return true;
  return false;
}

// The long date: day, month and year in the order of the short date's fields.
std::string LongDate(const std::string& ShortPattern) {
  const std::size_t d = ShortPattern.find_first_of("de"), m = ShortPattern.find_first_of("mbB"),
                    y = ShortPattern.find_first_of("yY");
  if (y < d && y < m) return "yyyy mmmm d, dddd";
  if (m < d) return "dddd, mmmm d, yyyy";
  return "dddd d mmmm yyyy";
}

}  // namespace

bool ReadCLocaleFormats(const std::string& Name, TFormatSettings& Settings) {
  locale_t loc = newlocale(LC_TIME_MASK, Name.c_str(), static_cast<locale_t>(nullptr));
  if (!loc) return false;
  auto free = ScopeExit([loc] { freelocale(loc); });
  const auto info = [loc](nl_item Item) { return std::string(nl_langinfo_l(Item, loc)); };
  TFormatSettings s = Settings;
  const std::string date = info(D_FMT);
  std::string time = info(T_FMT);
  // A locale with an am/pm clock may give its time pattern as "%r" or with the marker alone.
  if (time.find("%r") != std::string::npos && !info(T_FMT_AMPM).empty()) time = info(T_FMT_AMPM);
  s.DateSeparator = SeparatorOf(date, s.DateSeparator);
  s.TimeSeparator = SeparatorOf(time, s.TimeSeparator);
  s.ShortDateFormat = StrftimeToFormat(date);
  s.LongDateFormat = LongDate(date);
  s.LongTimeFormat = StrftimeToFormat(time);
  // The short time is the long one without its seconds and the separator before them.
  s.ShortTimeFormat = s.LongTimeFormat;
  const std::size_t seconds = s.ShortTimeFormat.find("ss");
  if (seconds != std::string::npos && seconds > 0) {
    std::size_t from = seconds - 1;
    if (s.ShortTimeFormat[from] == '"') from = s.ShortTimeFormat.rfind('"', from - 1);
    s.ShortTimeFormat.erase(from, seconds + 2 - from);
  }
  const bool twelve = TwelveHours(time);
  s.ITime = twelve ? "0" : "1";
  s.TimeAMString = twelve && !info(AM_STR).empty() ? info(AM_STR) : Settings.TimeAMString;
  s.TimePMString = twelve && !info(PM_STR).empty() ? info(PM_STR) : Settings.TimePMString;
  for (int i = 0; i < 7; ++i) {
    s.LongDayNames[static_cast<std::size_t>(i)] = info(static_cast<nl_item>(DAY_1 + i));
    s.ShortDayNames[static_cast<std::size_t>(i)] = info(static_cast<nl_item>(ABDAY_1 + i));
  }
  for (int i = 0; i < 12; ++i) {
    s.LongMonthNames[static_cast<std::size_t>(i)] = info(static_cast<nl_item>(MON_1 + i));
    s.ShortMonthNames[static_cast<std::size_t>(i)] = info(static_cast<nl_item>(ABMON_1 + i));
  }
  // The first day of the week: _NL_TIME_FIRST_WEEKDAY counts from 1 at the weekday of the
  // date _NL_TIME_WEEK_1STDAY gives as a number yyyymmdd.
  const char* first = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc);
  // The item is a union of a number and a pointer: its number is the first bytes.
  const char* week1 = nl_langinfo_l(_NL_TIME_WEEK_1STDAY, loc);
  unsigned day1 = 0;
  std::memcpy(&day1, &week1, sizeof day1);
  TDateTime origin = 0;
  if (first && *first >= 1 && *first <= 7 &&
      TryEncodeDate(static_cast<Word>(day1 / 10000), static_cast<Word>(day1 / 100 % 100),
                    static_cast<Word>(day1 % 100), origin)) {
    // DayOfWeek: 1 Sunday ... 7 Saturday; FirstDayOfWeek: 0 Monday ... 6 Sunday.
    const int sunday0 = (DayOfWeek(origin) - 1 + *first - 1) % 7;
    s.FirstDayOfWeek = (sunday0 + 6) % 7;
  }
  Settings = s;
  return true;
}

}  // namespace vcl
