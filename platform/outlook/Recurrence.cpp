// The occurrences of a recurring series within a window: the rule-window planner and the
// occurrence filter.
#include "outlook/Recurrence.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <strings.h>

#include "com/ComObj.h"
#include "outlook/OutlookCodes.h"
#include "rtl/Lifetime.h"

namespace gvoutlook {

using namespace vcl;

bool TCountedEnds::Find(const std::string& Key, icaltimetype& End) const {
  auto it = FEnds.find(Key);
  if (it == FEnds.end()) return false;
  End = it->second;
  return true;
}

bool Recurs(const TAppointmentData& Data) {
  return !Data.RRule.empty() || !Data.RDates.empty() || Data.SeriesMissing;
}

namespace {

// The occurrences a rule may step through; a COUNT rule that needs more to reach its window
// is an error rather than a silently short result.
constexpr int MaxSteps = 200000;
// The last year libical's iterator gives occurrences in.
constexpr int LastIteratedYear = 2582;

// A rule read from its text; the RSCALE libical copies for it goes with it.
struct TRuleText {
  icalrecurrencetype R;
  explicit TRuleText(const std::string& Text) : R(icalrecurrencetype_from_string(Text.c_str())) {}
  ~TRuleText() { icalmemory_free_buffer(R.rscale); }
  TRuleText(const TRuleText&) = delete;
  TRuleText& operator=(const TRuleText&) = delete;
};

// The time between two occurrences of a rule that steps by a fixed time (seconds to weeks,
// no BY parts), in seconds; 0 for every other rule.
long long FixedStep(const icalrecurrencetype& R, bool IsDate) {
  for (const short* by : {R.by_second, R.by_minute, R.by_hour, R.by_day, R.by_month_day, R.by_year_day,
                          R.by_week_no, R.by_month, R.by_set_pos})
    if (by[0] != ICAL_RECURRENCE_ARRAY_MAX) return 0;
  long long unit = R.freq == ICAL_WEEKLY_RECURRENCE     ? 7 * 86400
                   : R.freq == ICAL_DAILY_RECURRENCE    ? 86400
                   : IsDate                             ? 0
                   : R.freq == ICAL_HOURLY_RECURRENCE   ? 3600
                   : R.freq == ICAL_MINUTELY_RECURRENCE ? 60
                   : R.freq == ICAL_SECONDLY_RECURRENCE ? 1
                                                        : 0;
  return unit * std::max<short>(R.interval, 1);
}

// A wall time (no zone) as a date-time, for arithmetic on wall times.
TDateTime WallValue(icaltimetype T) {
  T.zone = nullptr;
  TDateTime v = 0;
  FromIcal(T, v);
  return v;
}

}  // namespace

bool SeriesSpan(const TAppointmentData& Series, TDateTime& First, TDateTime& Last) {
  // A wall time of any zone lies within a day and a few hours of the local time it stands for.
  constexpr double Margin = 2;
  const TDateTime length = std::max(0.0, Series.End - Series.Start);
  First = std::min(Series.Start, Series.End);
  Last = std::max(Series.Start, Series.End);
  if (!Series.SeriesMissing) {
    std::vector<const std::string*> rules;
    if (!Series.RRule.empty()) rules.push_back(&Series.RRule);
    for (const std::string& r : Series.MoreRRules) rules.push_back(&r);
    for (const std::string* text : rules) {
      const TRuleText read(*text);
      const icalrecurrencetype& rule = read.R;
      if (rule.freq == ICAL_NO_RECURRENCE) return false;
      TDateTime lastStart;
      if (rule.count > 0) {
        // Only a fixed step gives the last of a count without walking (as the planner jumps).
        const long long step = FixedStep(rule, Series.AllDayEvent);
        const double days = static_cast<double>(rule.count - 1) * static_cast<double>(step) / 86400.0;
        if (!step || days > 10000.0 * 366) return false;
        lastStart = Series.Start + days;
      } else if (icaltimetype until = rule.until; !icaltime_is_null_time(until)) {
        until.zone = nullptr;  // its wall time is near enough
        if (!FromIcal(until, lastStart)) return false;
        lastStart += 1;  // a date UNTIL takes its whole day
      } else {
        return false;
      }
      Last = std::max(Last, lastStart + length);
    }
    for (TDateTime d : Series.RDates) {
      First = std::min(First, d);
      Last = std::max(Last, d + length);
    }
  }
  for (const TOverride& o : Series.Overrides) {
    if (o.Cancelled) continue;
    First = std::min({First, o.Start, o.End});
    Last = std::max({Last, o.Start, o.End});
  }
  First -= Margin;
  Last += Margin;
  return true;
}

namespace {

// One occurrence a rule or an RDATE gives: its local start and the day it falls on in the
// series' zone.
struct TCandidate {
  TDateTime Start;
  TDateTime Day;
};

class TPlanner {
public:
  TPlanner(const TAppointmentData& Series, icaltimezone* Zone, TDateTime Low, TDateTime High,
           TCountedEnds& Ends)
      : S(Series), Zone(Series.AllDayEvent ? nullptr : Zone), Low(Low), High(High), Ends(Ends) {
    Length = S.End - S.Start;
    From = DateOf(Low - Length) - 1;  // a day early: zones and all-day ends
  }

  // The wall time (no zone) of a local date-time in the series' zone.
  icaltimetype Wall(TDateTime Local) const {
    icaltimetype t = S.AllDayEvent ? ToIcal(Local, true) : InZone(Local, Zone);
    t.zone = nullptr;
    return t;
  }
  // A wall time of the series' zone as a candidate; false when it is no valid date-time.
  bool Candidate(icaltimetype Wall, TCandidate& C) const {
    icaltimetype day = Wall;
    day.is_date = 1;
    day.hour = day.minute = day.second = 0;
    Wall.zone = Zone;
    return FromIcal(Wall, C.Start) && FromIcal(day, C.Day);
  }

  // Appends the occurrences of the rule Text that may overlap the window to Out, by start;
  // false when libical cannot read the rule.
  bool Walk(const std::string& Text, std::vector<TCandidate>& Out);

  TDateTime Length, From;

private:
  // A UTC UNTIL (RFC 5545's form next to a TZID) as the series' wall time, as the iterator
  // compares it with wall times.
  void UntilInZone(icalrecurrencetype& R) const {
    TDateTime local;
    if (S.AllDayEvent || icaltime_is_null_time(R.until) || R.until.is_date || !icaltime_is_utc(R.until) ||
        !FromIcal(R.until, local))
      return;
    R.until = Wall(local);
  }

  const TAppointmentData& S;
  icaltimezone* Zone;
  TDateTime Low, High;
  TCountedEnds& Ends;
};

bool TPlanner::Walk(const std::string& Text, std::vector<TCandidate>& Out) {
  TRuleText read(Text);
  icalrecurrencetype& rule = read.R;
  if (rule.freq == ICAL_NO_RECURRENCE) return false;
  UntilInZone(rule);
  icaltimetype first = Wall(S.Start);
  const std::string key = Text + "|" + icaltime_as_ical_string(first);
  bool jumped = false;    // fixed steps: the rule starts at the window
  bool counting = false;  // a COUNT rule counted from its first occurrence
  bool learning = false;  // counting on past the window to learn where the rule ends
  if (long long step = FixedStep(rule, S.AllDayEvent)) {
    // Jump to the window by arithmetic; a COUNT becomes its last occurrence.
    long long skip = 0;
    if (From > S.Start && Zone && step % 86400 == 0) {
      // Whole days in a zone: a wall time lies within 26 hours of its local time, so a start
      // two and a half days early steps at most a few occurrences more, each before the
      // window, and spares converting From into the zone.
      skip = std::max(0LL, std::llround((From - S.Start - 2.5) * 86400.0) / step);
    } else if (From > S.Start) {
      skip = std::llround((WallValue(Wall(From)) - WallValue(first)) * 86400.0) / step;
    }
    auto after = [&](long long Steps) {
      icaltimetype t = first;
      long long secs = Steps * step;
      icaltime_adjust(&t, static_cast<int>(secs / 86400), 0, 0, static_cast<int>(secs % 86400));
      return t;
    };
    constexpr long double Span = 10000.0L * 366 * 86400;  // longer than the calendar
    if (rule.count > 0) {
      if (skip >= rule.count) return true;
      long double last = static_cast<long double>(rule.count - 1) * static_cast<long double>(step);
      rule.until = last < Span ? after(rule.count - 1) : icaltime_null_time();
      rule.count = 0;
    }
    if (static_cast<long double>(skip) * static_cast<long double>(step) >= Span) return true;
    first = after(skip);
    jumped = true;
  } else if (rule.count > 0) {
    icaltimetype end;
    bool known = Ends.Find(key, end);
    if (known && !icaltime_is_null_time(end)) {
      rule.count = 0;
      rule.until = end;
    } else {
      counting = true;
      learning = !known;
    }
  }
  icalrecur_iterator* it = icalrecur_iterator_new(rule, first);
  if (!it) return false;
  auto freeIt = ScopeExit([&] { icalrecur_iterator_free(it); });
  if (!jumped && !counting && From > S.Start) icalrecur_iterator_set_start(it, Wall(From));
  int steps = 0, inWindow = 0;
  bool past = false;  // past the window (a learning rule goes on to its end)
  icaltimetype last = icaltime_null_time();
  // Whole days from the window on (no BY parts, a wall-time end): stepped here as the
  // iterator steps them, without its calendar arithmetic per occurrence.
  const bool byDays = jumped && (rule.freq == ICAL_DAILY_RECURRENCE || rule.freq == ICAL_WEEKLY_RECURRENCE) &&
                      (!rule.rscale || strcasecmp(rule.rscale, "GREGORIAN") == 0) &&
                      (icaltime_is_null_time(rule.until) || !rule.until.zone);
  const int stepDays = static_cast<int>(FixedStep(rule, S.AllDayEvent) / 86400);
  icaltimetype stepped = first;
  bool started = false;
  auto next = [&] {
    if (!byDays) return icalrecur_iterator_next(it);
    if (started) icaltime_adjust(&stepped, stepDays, 0, 0, 0);
    started = true;
    if (stepped.year > LastIteratedYear ||
        (!icaltime_is_null_time(rule.until) && icaltime_compare(stepped, rule.until) > 0))
      return icaltime_null_time();
    return stepped;
  };
  for (icaltimetype t = next();; t = next()) {
    if (icaltime_is_null_time(t)) {
      if (learning && !icaltime_is_null_time(last)) Ends.Learn(key, last);
      break;
    }
    last = t;
    if (++steps > MaxSteps) {
      if (learning) Ends.Learn(key, icaltime_null_time());
      if (past) break;
      throw EOleSysError("The recurring appointment \"" + S.Subject + "\" (" + S.Uid +
                             ") has more occurrences before the dates asked for than can be counted",
                         OL_E_NOSUPPORT);
    }
    if (past) continue;
    TCandidate c;
    if (!Candidate(t, c)) break;
    // Enough for the window whatever the filter leaves out.
    if (c.Start > High ||
        inWindow > TStoreSet::MaxOccurrences +
                       static_cast<int>(S.ExDates.size() + S.ExDays.size() + S.Overrides.size())) {
      past = true;
      if (!learning) break;
      continue;
    }
    if (c.Start + Length < Low) continue;
    ++inWindow;
    Out.push_back(c);
  }
  return true;
}

}  // namespace

std::vector<TAppointmentData> ExpandSeries(const TAppointmentData& Series, icaltimezone* Zone, TDateTime Low,
                                           TDateTime High, TCountedEnds& Ends) {
  std::vector<TAppointmentData> out;
  if (!Recurs(Series)) {
    out.push_back(Series);
    return out;
  }
  TPlanner plan(Series, Zone, Low, High, Ends);
  std::vector<TCandidate> found;
  if (!Series.SeriesMissing) {
    std::vector<std::string> rules;
    if (!Series.RRule.empty()) rules.push_back(Series.RRule);
    rules.insert(rules.end(), Series.MoreRRules.begin(), Series.MoreRRules.end());
    for (const std::string& r : rules)
      if (!plan.Walk(r, found)) {
        out.push_back(Series);
        return out;
      }
    // Without a rule the start is an occurrence of its own, as is every RDATE.
    std::vector<TDateTime> dates = Series.RDates;
    if (rules.empty()) dates.push_back(Series.Start);
    for (TDateTime d : dates) {
      TCandidate c;
      if (plan.Candidate(plan.Wall(d), c)) found.push_back(c);
    }
  }
  // The filter: each start once, by start; EXDATEs and overridden occurrences out; the window.
  const bool allDay = Series.AllDayEvent;
  auto key = [allDay](TDateTime T) {
    return allDay ? static_cast<long long>(std::floor(T)) : std::llround(T * 86400.0);
  };
  std::sort(found.begin(), found.end(),
            [](const TCandidate& A, const TCandidate& B) { return A.Start < B.Start; });
  std::set<long long> left;  // left out, as keys
  for (TDateTime x : Series.ExDates) left.insert(key(x));
  for (const TOverride& o : Series.Overrides) left.insert(key(o.RecurrenceId));  // shown where moved, below
  auto dayKey = [](TDateTime T) { return static_cast<long long>(std::floor(T + OneSecond / 2)); };
  std::set<long long> days;
  for (TDateTime d : Series.ExDays) days.insert(dayKey(d));
  std::set<long long> seen;
  for (const TCandidate& c : found) {
    if (static_cast<int>(out.size()) >= TStoreSet::MaxOccurrences) break;
    long long k = key(c.Start);
    if (!seen.insert(k).second || left.count(k) || days.count(dayKey(c.Day))) continue;
    if (c.Start > High || c.Start + plan.Length < Low) continue;
    TAppointmentData occ = Series;
    occ.Start = c.Start;
    occ.End = c.Start + plan.Length;
    occ.Occurrence = true;
    occ.RecurrenceId = c.Start;
    out.push_back(std::move(occ));
  }
  for (const TOverride& o : Series.Overrides) {
    if (o.Cancelled || o.Start > High || o.End < Low ||
        static_cast<int>(out.size()) >= TStoreSet::MaxOccurrences)
      continue;
    TAppointmentData occ = Series;
    TakeOverrideFields(o, occ);
    occ.Occurrence = true;
    occ.RecurrenceId = o.RecurrenceId;
    out.push_back(std::move(occ));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const TAppointmentData& A, const TAppointmentData& B) { return A.Start < B.Start; });
  return out;
}

bool ZonesExpandable(icalcomponent* Cal, std::string& Why) {
  // What libical expands at most: a few seconds' work.
  constexpr long long Budget = 100000;
  constexpr int LastYear = 2100;  // as far as a reader converts times
  for (icalcomponent* z = icalcomponent_get_first_component(Cal, ICAL_VTIMEZONE_COMPONENT); z;
       z = icalcomponent_get_next_component(Cal, ICAL_VTIMEZONE_COMPONENT)) {
    long long changes = 0;
    for (icalcomponent* part = icalcomponent_get_first_component(z, ICAL_ANY_COMPONENT); part;
         part = icalcomponent_get_next_component(z, ICAL_ANY_COMPONENT)) {
      for (icalproperty* r = icalcomponent_get_first_property(part, ICAL_RDATE_PROPERTY); r;
           r = icalcomponent_get_next_property(part, ICAL_RDATE_PROPERTY))
        ++changes;
      icalproperty* start = icalcomponent_get_first_property(part, ICAL_DTSTART_PROPERTY);
      int from = start ? icalproperty_get_dtstart(start).year : 0;
      for (icalproperty* r = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY); r;
           r = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(r);
        int to = icaltime_is_null_time(rule.until) ? LastYear : std::min<int>(rule.until.year, LastYear);
        long long perYear = rule.freq == ICAL_YEARLY_RECURRENCE    ? 1
                            : rule.freq == ICAL_MONTHLY_RECURRENCE ? 12
                            : rule.freq == ICAL_WEEKLY_RECURRENCE  ? 53
                            : rule.freq == ICAL_DAILY_RECURRENCE   ? 366
                                                                   : Budget;
        int months = 0;
        while (months < ICAL_BY_MONTH_SIZE && rule.by_month[months] != ICAL_RECURRENCE_ARRAY_MAX) ++months;
        long long n = std::max(0, to - std::max(from, 0) + 1) * perYear * std::max(months, 1);
        if (rule.count > 0) n = std::min<long long>(n, rule.count);
        changes += n;
      }
      if (changes > Budget) {
        const char* tzid =
            icalcomponent_get_first_property(z, ICAL_TZID_PROPERTY)
                ? icalproperty_get_tzid(icalcomponent_get_first_property(z, ICAL_TZID_PROPERTY))
                : nullptr;
        Why = std::string("the time zone \"") + (tzid ? tzid : "") +
              "\" has more changes of offset than can be read";
        return false;
      }
    }
  }
  return true;
}

}  // namespace gvoutlook
