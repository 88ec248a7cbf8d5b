// Internal: the occurrences of a recurring series within a window. A small planner picks how
// each rule reaches the window (a jump by arithmetic for fixed steps, a counted end the store
// learnt before, or a plain walk), hands libical's iterator its start and UNTIL as wall times
// of the series' zone (whole days and weeks it steps itself, as the iterator would), and a
// separate filter merges the rules' occurrences with the RDATEs,
// leaves out EXDATEs and overridden occurrences, adds the overrides and keeps the window.
#pragma once

#include <libical/ical.h>

#include <map>
#include <string>
#include <vector>

#include "outlook/OutlookStore.h"

namespace gvoutlook {

// Time conversions of the store (OutlookStore.cpp).
// A date-time to a floating iCalendar time, to the second; a date for all-day values.
icaltimetype ToIcal(vcl::TDateTime Value, bool IsDate);
// An iCalendar time to a local date-time; false when it is no valid date-time.
bool FromIcal(icaltimetype T, vcl::TDateTime& Value);
// The zone of a TZID as the calendar Cal (may be nullptr) or libical knows it; nullptr for ""
// (floating) and for a zone neither knows.
icaltimezone* ZoneOf(const std::string& Zone, icalcomponent* Cal);
// A local date-time as the wall time in Zone (with Zone attached); floating when Zone is nullptr.
icaltimetype InZone(vcl::TDateTime Local, icaltimezone* Zone);

// The last occurrences of COUNT rules that cannot be stepped by arithmetic, as far as an
// expansion counted them, by rule and first occurrence: later expansions jump to their
// window. One calendar's, dropped with it (and when its file changes).
class TCountedEnds {
public:
  // The end known for Key: true with End set (a null End: too long to count); false when unknown.
  bool Find(const std::string& Key, icaltimetype& End) const;
  void Learn(const std::string& Key, icaltimetype End) { FEnds[Key] = End; }
  void Clear() { FEnds.clear(); }

private:
  std::map<std::string, icaltimetype> FEnds;
};

// True when Data stands for several occurrences (rules, RDATEs, or overrides whose series
// the file lacks).
bool Recurs(const TAppointmentData& Data);

// The local times within which every occurrence ExpandSeries can give of Series lies (its
// rules' ends, its RDATEs and shown overrides, with a margin for its zone): true with First
// and Last; false when only walking its rules could tell (a rule without end, a COUNT rule of
// no fixed step, one libical cannot read).
bool SeriesSpan(const TAppointmentData& Series, vcl::TDateTime& First, vcl::TDateTime& Last);

// The occurrences of Series that overlap [Low, High], by start, each with the series' fields
// (its own where an override changed it), Occurrence set and RecurrenceId its original start;
// at most TStoreSet::MaxOccurrences. Zone: the zone the series recurs in (nullptr: local
// time). A rule libical cannot read gives the series itself. Raises OL_E_NOSUPPORT naming the
// series when a COUNT rule cannot be counted up to the window in bounded time.
std::vector<TAppointmentData> ExpandSeries(const TAppointmentData& Series, icaltimezone* Zone,
                                           vcl::TDateTime Low, vcl::TDateTime High, TCountedEnds& Ends);

// False, with the reason in Why, when a VTIMEZONE of the calendar Cal has so many changes of
// offset for libical to expand (from each part's start, often 1601) that reading its times
// would take minutes.
bool ZonesExpandable(icalcomponent* Cal, std::string& Why);

}  // namespace gvoutlook
