#!/usr/bin/python3
"""Prints the occurrences of calendar files as a reader nobody on this project wrote sees them
(python3-icalendar and python3-recurring-ical-events, from Debian), for the store's comparison
test.

Usage: reference_occurrences.py ZONE FILE...

For each FILE one block:
  file NAME
  refused REASON                       when the reader cannot read the file, or else
  window FROM TO                       one line per window read, then the occurrences:
  START<TAB>END<TAB>ALLDAY<TAB>UID<TAB>SUMMARY
sorted as text. A timed START/END is the wall time in ZONE, "YYYY-MM-DDTHH:MM:SS" (a floating
time is that wall time itself); an all-day one is its date, "YYYY-MM-DD", with ALLDAY 1 and the
end the day after the last. Tabs, line breaks and backslashes of the summary are escaped.

Two things the reader cannot take are handed to it in a form it takes: an RDATE period is given
as its start (and the occurrence there ends where the period ends), and a VEVENT without DTSTART
(an iTIP message's) is left out, since it has no time to show.

The windows: for each year in which a VEVENT of the file starts, that year and the next (from 1
January 00:00 in ZONE); overlapping windows are merged. An occurrence is read when it overlaps
a window, as the store's Restrict reads "[End] > FROM and [Start] < TO".
"""
import datetime
import sys
import zoneinfo

import icalendar
import recurring_ical_events


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def stamp(value, zone):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is not None:
            value = value.astimezone(zone)
        return value.strftime("%Y-%m-%dT%H:%M:%S")
    return value.strftime("%Y-%m-%d")


def adapt(calendars):
    """Puts what the reader cannot take into a form it takes; returns the ends of RDATE periods
    by (UID, start)."""
    periods = {}
    for cal in calendars:
        for event in list(cal.walk("VEVENT")):
            if "DTSTART" not in event:
                for parent in cal.walk():
                    if event in parent.subcomponents:
                        parent.subcomponents.remove(event)
                continue
            rdates = event.get("RDATE", [])
            for rdate in rdates if isinstance(rdates, list) else [rdates]:
                for value in rdate.dts:
                    if isinstance(value.dt, tuple):
                        start, end = value.dt
                        if isinstance(end, datetime.timedelta):
                            end = start + end
                        value.dt = start
                        periods[(str(event.get("UID", "")), start)] = end
    return periods


def windows(calendars):
    years = set()
    for cal in calendars:
        for event in cal.walk("VEVENT"):
            start = event.get("DTSTART")
            if start is not None:
                years.add(start.dt.year)
    merged = []
    for year in sorted(years):
        if merged and year <= merged[-1][1]:
            merged[-1][1] = max(merged[-1][1], year + 2)
        else:
            merged.append([year, year + 2])
    return merged


def occurrences(calendars, periods, zone, low, high):
    lines = []
    for cal in calendars:
        for event in recurring_ical_events.of(cal).between(low, high):
            start = event["DTSTART"].dt
            allday = not isinstance(start, datetime.datetime)
            end = event["DTEND"].dt if "DTEND" in event else start
            end = periods.get((str(event.get("UID", "")), start), end)
            # A date without an end is one day long (RFC 5545 3.6.1); the reader gives it none.
            if allday and end == start:
                end = start + datetime.timedelta(days=1)
            # Restrict's overlap: an occurrence ending at the window's start is not in it.
            if isinstance(end, datetime.datetime) and end.tzinfo is None:
                end_at = end.replace(tzinfo=zone)
            elif isinstance(end, datetime.datetime):
                end_at = end
            else:
                end_at = datetime.datetime(end.year, end.month, end.day, tzinfo=zone)
            if end_at <= low:
                continue
            lines.append("\t".join([stamp(start, zone), stamp(end, zone), "1" if allday else "0",
                                    str(event.get("UID", "")), escape(str(event.get("SUMMARY", "")))]))
    return lines


def block(path, zone):
    out = ["file " + path]
    try:
        with open(path, "rb") as f:
            calendars = icalendar.Calendar.from_ical(f.read(), multiple=True)
        periods = adapt(calendars)
        spans = windows(calendars)
        lines = []
        for first, last in spans:
            low = datetime.datetime(first, 1, 1, tzinfo=zone)
            high = datetime.datetime(last, 1, 1, tzinfo=zone)
            out.append("window %04d-01-01 %04d-01-01" % (first, last))
            lines += occurrences(calendars, periods, zone, low, high)
    except Exception as e:  # the reader refuses the file: the comparison skips it
        reason = (type(e).__name__ + ": " + str(e)).splitlines()
        return ["file " + path, "refused " + (reason[0] if reason else type(e).__name__)]
    return out + sorted(lines)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: reference_occurrences.py ZONE FILE...")
    zone = zoneinfo.ZoneInfo(sys.argv[1])
    for path in sys.argv[2:]:
        print("\n".join(block(path, zone)))


if __name__ == "__main__":
    main()
