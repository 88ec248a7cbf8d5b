// The stores of one store folder: manifests, calendar files (libical), the change watch.
#include "outlook/OutlookStore.h"

#include <fcntl.h>
#include <libical/ical.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "com/ComObj.h"
#include "outlook/OutlookCodes.h"
#include "outlook/Recurrence.h"
#include "outlook/StoreFiles.h"
#include "outlook/TimeIndex.h"
#include "rtl/FileIO.h"
#include "rtl/Lifetime.h"

namespace fs = std::filesystem;

namespace gvoutlook {

using namespace vcl;

namespace {

const char* const ManifestName = "store.txt";
const char* const ManifestHeader = "# Tembrel Outlook store, version 1";
const char* const ProdId = "-//Tembrel//Outlook store 1.0//EN";

[[noreturn]] void Fail(HRESULT Code, const std::string& Msg) { throw EOleSysError(Msg, Code); }

// libical reports bad input through its error state; it must never abort the process.
void InitLibical() {
  static const bool once = [] {
    icalerror_set_errors_are_fatal(0);
    return true;
  }();
  (void)once;
}

std::string RandomId() {
  static std::random_device device;
  static std::mt19937_64 engine(device());
  char buf[33];
  std::snprintf(buf, sizeof buf, "%016llX%016llX", static_cast<unsigned long long>(engine()),
                static_cast<unsigned long long>(engine()));
  return buf;
}

// A name as a file name: letters, digits, blank, '-' and '_' stay, every other byte (and a
// leading '.') becomes %XX, so no name can climb out of its folder.
std::string FileNameOf(const std::string& Name) {
  std::string out;
  for (std::size_t i = 0; i < Name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(Name[i]);
    if (std::isalnum(c) || c == ' ' || c == '-' || c == '_' || (c == '.' && i > 0)) {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Folder and store names: not empty, no "\" (the path separator), no control characters.
void CheckName(const std::string& Name) {
  if (Name.empty()) throw Exception("A folder name must not be empty");
  for (unsigned char c : Name)
    if (c == '\\' || c < 0x20 || c == 0x7F)
      throw Exception("The folder name \"" + Name + "\" holds a character a name cannot hold");
}

// The pieces of S between the separators (one piece for a text without any).
std::vector<std::string> Split(const std::string& S, char Sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = S.find(Sep, start);
    parts.push_back(S.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return parts;
    start = p + 1;
  }
}

// ---- manifests ----------------------------------------------------------------------------

struct TManifestFolder {
  std::string EntryID;
  int ItemType = 0;
  int DefaultKind = 0;
  std::string File;  // calendar file name, "" for none
  std::string Path;
};

struct TManifest {
  std::string StoreID;
  std::string Name;
  bool IsDefault = false;
  std::string TopEntryID;
  std::vector<TManifestFolder> Folders;

  static TManifest Read(const std::string& Path);
  void Write(const std::string& Path) const;
};

bool ToInt(const std::string& S, int Low, int High, int& Value) {
  if (S.empty() || S.size() > 3) return false;
  int v = 0;
  for (char c : S) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < Low || v > High) return false;
  Value = v;
  return true;
}

TManifest TManifest::Read(const std::string& Path) {
  TDiskFile file;
  std::string why;
  auto bad = [&](const std::string& Why) -> TManifest {
    Fail(OL_E_CORRUPTDATA, "Cannot read the store manifest \"" + Path + "\": " + Why);
  };
  if (!ReadDiskFile(Path, file, why)) return bad(why);
  if (!file.Exists) return bad("the file cannot be opened");
  std::istringstream in(file.Text);
  std::string line;
  if (!std::getline(in, line) || line != ManifestHeader) return bad("not a store manifest");
  TManifest m;
  bool store = false;
  std::set<std::string> paths, files;
  int n = 1;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty()) continue;
    std::vector<std::string> f = Split(line, '\t');
    std::string where = "line " + std::to_string(n);
    if (f[0] == "store" && f.size() == 5 && !store) {
      int def;
      if (f[1].empty() || f[2].empty() || !ToInt(f[3], 0, 1, def) || f[4].empty()) return bad(where);
      m.StoreID = f[1];
      m.TopEntryID = f[2];
      m.IsDefault = def == 1;
      m.Name = f[4];
      store = true;
    } else if (f[0] == "folder" && f.size() == 6 && store) {
      TManifestFolder mf;
      mf.EntryID = f[1];
      mf.File = f[4] == "-" ? "" : f[4];
      mf.Path = f[5];
      if (mf.EntryID.empty() || !ToInt(f[2], 0, 7, mf.ItemType) || !ToInt(f[3], 0, 99, mf.DefaultKind) ||
          mf.Path.empty() || (mf.ItemType == 1) == mf.File.empty() ||
          mf.File.find('/') != std::string::npos || (!mf.File.empty() && mf.File[0] == '.'))
        return bad(where);
      // A folder's parent stands before it.
      std::size_t cut = mf.Path.rfind('\\');
      if (cut != std::string::npos && !paths.count(LowerCase(mf.Path.substr(0, cut)))) return bad(where);
      if (!paths.insert(LowerCase(mf.Path)).second || (!mf.File.empty() && !files.insert(mf.File).second))
        return bad(where);
      m.Folders.push_back(mf);
    } else {
      return bad(where);
    }
  }
  if (!store) return bad("no store line");
  return m;
}

void TManifest::Write(const std::string& Path) const {
  std::string out = std::string(ManifestHeader) + "\n";
  out += "store\t" + StoreID + "\t" + TopEntryID + "\t" + (IsDefault ? "1" : "0") + "\t" + Name + "\n";
  for (const TManifestFolder& f : Folders)
    out += "folder\t" + f.EntryID + "\t" + std::to_string(f.ItemType) + "\t" + std::to_string(f.DefaultKind) +
           "\t" + (f.File.empty() ? "-" : f.File) + "\t" + f.Path + "\n";
  AtomicWriteFile(Path, out);
}

// The store directories below StoreDir that hold a manifest, with their manifests.
std::vector<std::pair<std::string, TManifest>> ReadManifests(const std::string& StoreDir) {
  std::vector<std::pair<std::string, TManifest>> result;
  std::error_code ec;
  if (!fs::is_directory(StoreDir, ec)) return result;
  std::vector<std::string> dirs;
  for (const auto& e : fs::directory_iterator(StoreDir, ec))
    if (e.is_directory(ec) && fs::exists(e.path() / ManifestName, ec)) dirs.push_back(e.path().string());
  std::sort(dirs.begin(), dirs.end());
  for (const std::string& d : dirs)
    result.emplace_back(d, TManifest::Read((fs::path(d) / ManifestName).string()));
  return result;
}

// ---- iCalendar ----------------------------------------------------------------------------

// Owns one libical component.
struct TIcal {
  icalcomponent* C = nullptr;
  explicit TIcal(icalcomponent* Comp = nullptr) : C(Comp) {}
  TIcal(TIcal&& O) noexcept : C(std::exchange(O.C, nullptr)) {}
  TIcal& operator=(TIcal&& O) noexcept {
    std::swap(C, O.C);
    return *this;
  }
  ~TIcal() {
    if (C) icalcomponent_free(C);
  }
};

std::string IcalText(icalcomponent* C) {
  char* s = icalcomponent_as_ical_string_r(C);
  std::string r = s ? s : "";
  icalmemory_free_buffer(s);
  return r;
}

icalcomponent* NewCalendar() {
  icalcomponent* cal = icalcomponent_new_vcalendar();
  icalcomponent_add_property(cal, icalproperty_new_prodid(ProdId));
  icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
  return cal;
}

}  // namespace

// The time conversions (declared in Recurrence.h).

icaltimetype ToIcal(TDateTime Value, bool IsDate) {
  Word y, mo, d, h, n, s, z;
  DecodeDateTime(std::round(Value * 86400.0) / 86400.0, y, mo, d, h, n, s, z);
  icaltimetype t = icaltime_null_time();
  t.year = y;
  t.month = mo;
  t.day = d;
  if (IsDate) {
    t.is_date = 1;
  } else {
    t.hour = h;
    t.minute = n;
    t.second = s;
  }
  return t;
}

// An iCalendar time to a local date-time; false when it is no valid date-time.
bool FromIcal(icaltimetype T, TDateTime& Value) {
  if (icaltime_is_null_time(T) || !icaltime_is_valid_time(T)) return false;
  int y = T.year, mo = T.month, d = T.day, h = T.hour, n = T.minute, s = T.second;
  if (!T.is_date && (icaltime_is_utc(T) || T.zone)) {
    time_t tt = icaltime_as_timet_with_zone(T, T.zone ? T.zone : icaltimezone_get_utc_timezone());
    std::tm lt{};
    if (!localtime_r(&tt, &lt)) return false;
    y = lt.tm_year + 1900;
    mo = lt.tm_mon + 1;
    d = lt.tm_mday;
    h = lt.tm_hour;
    n = lt.tm_min;
    s = lt.tm_sec;
  }
  TDateTime date, time;
  if (y < 1 || y > 9999 ||
      !TryEncodeDate(static_cast<Word>(y), static_cast<Word>(mo), static_cast<Word>(d), date))
    return false;
  if (!TryEncodeTime(static_cast<Word>(h), static_cast<Word>(n), static_cast<Word>(std::min(s, 59)), 0, time))
    return false;
  Value = date + time;
  return IsValidDateTime(Value);
}

// The zone a time written as Zone ("" floating, "UTC", a TZID) is in: the calendar's own
// VTIMEZONE of that TZID, else libical's table of that name; nullptr for a floating time or
// a zone neither knows (its times then count as local wall times).
icaltimezone* ZoneOf(const std::string& Zone, icalcomponent* Cal) {
  if (Zone.empty()) return nullptr;
  if (Zone == "UTC") return icaltimezone_get_utc_timezone();
  if (Cal)
    if (icaltimezone* z = icalcomponent_get_timezone(Cal, Zone.c_str())) return z;
  if (icaltimezone* z = icaltimezone_get_builtin_timezone(Zone.c_str())) return z;
  return icaltimezone_get_builtin_timezone_from_tzid(Zone.c_str());
}

// A local date-time as the wall time in Zone (with Zone attached), to the second; the
// floating time itself when Zone is nullptr.
icaltimetype InZone(TDateTime Local, icaltimezone* Zone) {
  icaltimetype t = ToIcal(Local, false);
  if (!Zone) return t;
  std::tm lt{};
  lt.tm_year = t.year - 1900;
  lt.tm_mon = t.month - 1;
  lt.tm_mday = t.day;
  lt.tm_hour = t.hour;
  lt.tm_min = t.minute;
  lt.tm_sec = t.second;
  lt.tm_isdst = -1;
  return icaltime_from_timet_with_zone(mktime(&lt), 0, Zone);
}

namespace {

// How a DTSTART property gives its time: "", "UTC" or its TZID (see TAppointmentData).
std::string ZoneNameOf(icalproperty* Prop, icaltimetype T) {
  if (T.is_date) return "";
  if (icaltime_is_utc(T)) return "UTC";
  icalparameter* tzid = icalproperty_get_first_parameter(Prop, ICAL_TZID_PARAMETER);
  const char* name = tzid ? icalparameter_get_tzid(tzid) : nullptr;
  return name ? name : "";
}

const char* const BusyProp = "X-MICROSOFT-CDO-BUSYSTATUS";
const char* const BusyNames[] = {"FREE", "TENTATIVE", "BUSY", "OOF"};

icalproperty* FindX(icalcomponent* Ev, const char* Name) {
  for (icalproperty* p = icalcomponent_get_first_property(Ev, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(Ev, ICAL_X_PROPERTY))
    if (const char* n = icalproperty_get_x_name(p); n && strcasecmp(n, Name) == 0) return p;
  return nullptr;
}

bool IsOverride(icalcomponent* Ev) {
  return icalcomponent_get_first_property(Ev, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

// The RDATEs and EXDATEs of a VEVENT into A (a PERIOD's start; a date EXDATE leaves out a day).
void ReadDates(icalcomponent* Ev, TAppointmentData& A) {
  for (icalproperty* r = icalcomponent_get_first_property(Ev, ICAL_RDATE_PROPERTY); r;
       r = icalcomponent_get_next_property(Ev, ICAL_RDATE_PROPERTY)) {
    icaldatetimeperiodtype d = icalproperty_get_rdate(r);
    icaltimetype t = icaltime_is_null_time(d.time) ? d.period.start : d.time;
    if (icalparameter* tzid = icalproperty_get_first_parameter(r, ICAL_TZID_PARAMETER); tzid && !t.is_date)
      if (const char* name = icalparameter_get_tzid(tzid))
        if (icaltimezone* zone = ZoneOf(name, icalcomponent_get_parent(Ev))) t.zone = zone;
    TDateTime v;
    if (FromIcal(t, v)) A.RDates.push_back(v);
  }
  for (icalproperty* x = icalcomponent_get_first_property(Ev, ICAL_EXDATE_PROPERTY); x;
       x = icalcomponent_get_next_property(Ev, ICAL_EXDATE_PROPERTY)) {
    icaltimetype t = icalproperty_get_datetime_with_component(x, Ev);
    TDateTime v;
    if (FromIcal(t, v)) (t.is_date && !A.AllDayEvent ? A.ExDays : A.ExDates).push_back(v);
  }
}

// One VEVENT as appointment fields; false with the reason when it cannot be read.
bool ReadEvent(icalcomponent* Ev, TAppointmentData& A, std::string& Why) {
  const char* uid = icalcomponent_get_uid(Ev);
  if (!uid || !*uid) {
    Why = "an event without UID";
    return false;
  }
  A = TAppointmentData();
  A.Uid = uid;
  icalproperty* start = icalcomponent_get_first_property(Ev, ICAL_DTSTART_PROPERTY);
  if (!start) {
    Why = "the event " + A.Uid + " has no DTSTART";
    return false;
  }
  icaltimetype ts = icalcomponent_get_dtstart(Ev);
  if (!FromIcal(ts, A.Start)) {
    Why = "the event " + A.Uid + " has a start outside the calendar";
    return false;
  }
  A.AllDayEvent = ts.is_date != 0;
  A.TimeZone = ZoneNameOf(start, ts);
  if (icalcomponent_get_first_property(Ev, ICAL_DTEND_PROPERTY) ||
      icalcomponent_get_first_property(Ev, ICAL_DURATION_PROPERTY)) {
    if (!FromIcal(icalcomponent_get_dtend(Ev), A.End) || A.End < A.Start) {
      Why = "the event " + A.Uid + " has an end outside the calendar or before its start";
      return false;
    }
  } else {
    A.End = A.AllDayEvent ? A.Start + 1 : A.Start;
  }
  if (const char* s = icalcomponent_get_summary(Ev)) A.Subject = s;
  A.BusyStatus = 2;
  if (icalproperty* b = FindX(Ev, BusyProp)) {
    const char* v = icalproperty_get_x(b);
    for (int i = 0; i < 4; ++i)
      if (v && strcasecmp(v, BusyNames[i]) == 0) A.BusyStatus = i;
  } else if (icalproperty* t = icalcomponent_get_first_property(Ev, ICAL_TRANSP_PROPERTY)) {
    if (icalproperty_get_transp(t) == ICAL_TRANSP_TRANSPARENT) A.BusyStatus = 0;
  } else if (icalcomponent_get_status(Ev) == ICAL_STATUS_TENTATIVE) {
    A.BusyStatus = 1;
  }
  if (icalproperty* c = icalcomponent_get_first_property(Ev, ICAL_CLASS_PROPERTY)) {
    const char* v = icalproperty_get_value_as_string(c);
    std::string cls = v ? UpperCase(v) : "";
    A.Sensitivity = cls == "PRIVATE" ? 2 : cls == "CONFIDENTIAL" ? 3 : cls == "X-PERSONAL" ? 1 : 0;
  }
  A.ReminderSet = icalcomponent_get_first_component(Ev, ICAL_VALARM_COMPONENT) != nullptr;
  for (icalproperty* r = icalcomponent_get_first_property(Ev, ICAL_RRULE_PROPERTY); r;
       r = icalcomponent_get_next_property(Ev, ICAL_RRULE_PROPERTY)) {
    const char* v = icalproperty_get_value_as_string(r);
    if (!v || !*v) continue;
    (A.RRule.empty() ? A.RRule : A.MoreRRules.emplace_back()) = v;
  }
  ReadDates(Ev, A);
  return true;
}

// An override VEVENT (with RECURRENCE-ID) into the override list of its series; false when
// it cannot be read (it is then left out, as before overrides were read).
// Index: the places in Overrides by recurrence id.
bool ReadOverride(icalcomponent* Ev, std::vector<TOverride>& Overrides,
                  std::map<TDateTime, std::size_t>& Index) {
  TOverride o;
  icalproperty* rid = icalcomponent_get_first_property(Ev, ICAL_RECURRENCEID_PROPERTY);
  if (!FromIcal(icalproperty_get_datetime_with_component(rid, Ev), o.RecurrenceId)) return false;
  o.Cancelled = icalcomponent_get_status(Ev) == ICAL_STATUS_CANCELLED;
  TAppointmentData a;
  std::string why;
  if (!o.Cancelled) {
    if (!ReadEvent(Ev, a, why)) return false;
    o.Subject = a.Subject;
    o.Start = a.Start;
    o.End = a.End;
    o.AllDayEvent = a.AllDayEvent;
    o.BusyStatus = a.BusyStatus;
    o.Sensitivity = a.Sensitivity;
    o.ReminderSet = a.ReminderSet;
  }
  // A later override of the same occurrence stands, last in the list.
  if (auto at = Index.find(o.RecurrenceId); at != Index.end()) {
    Overrides.erase(Overrides.begin() + static_cast<std::ptrdiff_t>(at->second));
    Index.clear();  // seldom: rebuilt
    for (std::size_t i = 0; i < Overrides.size(); ++i) Index[Overrides[i].RecurrenceId] = i;
  }
  Index[o.RecurrenceId] = Overrides.size();
  Overrides.push_back(o);
  return true;
}

void RemoveAll(icalcomponent* Ev, icalproperty_kind Kind) {
  while (icalproperty* p = icalcomponent_get_first_property(Ev, Kind)) {
    icalcomponent_remove_property(Ev, p);
    icalproperty_free(p);
  }
}

// Writes the fields this server owns into a VEVENT of the calendar Cal; everything else in it
// stays. Times go in the form the event had (A.TimeZone). An event saved before (Existing)
// gets its SEQUENCE counted up and LAST-MODIFIED set, so other programs see it changed.
void WriteEvent(icalcomponent* Cal, icalcomponent* Ev, const TAppointmentData& A, bool Existing) {
  for (icalproperty_kind k :
       {ICAL_DTSTAMP_PROPERTY, ICAL_SUMMARY_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
        ICAL_DURATION_PROPERTY, ICAL_TRANSP_PROPERTY, ICAL_CLASS_PROPERTY, ICAL_LASTMODIFIED_PROPERTY})
    RemoveAll(Ev, k);
  while (icalproperty* b = FindX(Ev, BusyProp)) {
    icalcomponent_remove_property(Ev, b);
    icalproperty_free(b);
  }
  icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
  icalcomponent_add_property(Ev, icalproperty_new_dtstamp(now));
  if (Existing) {
    icalcomponent_add_property(Ev, icalproperty_new_lastmodified(now));
    int sequence =
        icalcomponent_get_first_property(Ev, ICAL_SEQUENCE_PROPERTY) ? icalcomponent_get_sequence(Ev) : 0;
    icalcomponent_set_sequence(Ev, std::max(sequence, 0) + 1);
  }
  // An untitled appointment has no SUMMARY (an empty one would not read back with libical).
  if (!A.Subject.empty()) icalcomponent_add_property(Ev, icalproperty_new_summary(A.Subject.c_str()));
  if (A.AllDayEvent) {
    // Whole days: the end date is the day after the last one.
    TDateTime first = DateOf(A.Start);
    TDateTime last = DateOf(A.End) == A.End ? DateOf(A.End) : DateOf(A.End) + 1;
    if (last <= first) last = first + 1;
    icalcomponent_add_property(Ev, icalproperty_new_dtstart(ToIcal(first, true)));
    icalcomponent_add_property(Ev, icalproperty_new_dtend(ToIcal(last, true)));
  } else {
    // A zone's wall time goes with its TZID; only UTC carries its zone in the value.
    icaltimezone* zone = ZoneOf(A.TimeZone, Cal);
    bool tzid = !A.TimeZone.empty() && A.TimeZone != "UTC";
    auto wall = [&](TDateTime Local) {
      icaltimetype t = InZone(Local, zone);
      if (tzid) t.zone = nullptr;
      return t;
    };
    icalproperty* start = icalproperty_new_dtstart(wall(A.Start));
    icalproperty* end = icalproperty_new_dtend(wall(A.End));
    for (icalproperty* p : {start, end}) {
      if (tzid) icalproperty_add_parameter(p, icalparameter_new_tzid(A.TimeZone.c_str()));
      icalcomponent_add_property(Ev, p);
    }
  }
  icalcomponent_add_property(
      Ev, icalproperty_new_transp(A.BusyStatus == 0 ? ICAL_TRANSP_TRANSPARENT : ICAL_TRANSP_OPAQUE));
  icalproperty* busy = icalproperty_new_x(BusyNames[A.BusyStatus]);
  icalproperty_set_x_name(busy, BusyProp);
  icalcomponent_add_property(Ev, busy);
  static const char* const classes[] = {"CLASS:PUBLIC", "CLASS:X-PERSONAL", "CLASS:PRIVATE",
                                        "CLASS:CONFIDENTIAL"};
  icalcomponent_add_property(Ev, icalproperty_new_from_string(classes[A.Sensitivity]));
  if (!A.ReminderSet) {
    while (icalcomponent* a = icalcomponent_get_first_component(Ev, ICAL_VALARM_COMPONENT)) {
      icalcomponent_remove_component(Ev, a);
      icalcomponent_free(a);
    }
  } else if (!icalcomponent_get_first_component(Ev, ICAL_VALARM_COMPONENT)) {
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(
        alarm, icalproperty_new_description(A.Subject.empty() ? "Reminder" : A.Subject.c_str()));
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_int(-15 * 60);
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    icalcomponent_add_component(Ev, alarm);
  }
}

// The series VEVENT of Uid (not an override of one occurrence), or nullptr.
icalcomponent* FindEvent(icalcomponent* Cal, const std::string& Uid) {
  for (icalcomponent* e = icalcomponent_get_first_component(Cal, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(Cal, ICAL_VEVENT_COMPONENT)) {
    const char* u = icalcomponent_get_uid(e);
    if (u && Uid == u && !IsOverride(e)) return e;
  }
  return nullptr;
}

}  // namespace

// ---- calendar files -------------------------------------------------------------------------

// One calendar folder's file: the last content that could be read (kept whole, so what other
// programs wrote survives our writes) and the appointments in it.
class TCalendarFile {
public:
  std::string FileName;
  std::string Path;
  TIcal Root;
  std::vector<TAppointmentData> Items;
  bool Loaded = false;
  TDiskFile Disk;     // the file as last read or written
  std::string Error;  // non-empty while the file on disk cannot be read
  TCountedEnds CountedEnds;  // what expansions of its series counted (see Expand)
  TTimeIndex Index;          // Items by time (see ItemsNear)

  // Reads the file. True when its content differs from what was known and could be read
  // (Items then hold the new content); false when it is unchanged or cannot be read (Error).
  bool Refresh() {
    InitLibical();
    TDiskFile disk;
    std::string why;
    if (!ReadDiskFile(Path, disk, why)) {
      Error = "Cannot read the calendar file \"" + Path + "\": " + why;
      return false;
    }
    if (Loaded && disk.Exists == Disk.Exists && disk.Text == Disk.Text) {
      Disk = std::move(disk);
      Error.clear();  // mended back to what we knew
      return false;
    }
    TIcal root;
    std::vector<TAppointmentData> items;
    if (!Parse(disk.Text, root, items, why)) {
      Error = "Cannot read the calendar file \"" + Path + "\": " + why;
      return false;
    }
    Error.clear();
    Root = std::move(root);
    Items = std::move(items);
    Disk = std::move(disk);
    Loaded = true;
    CountedEnds.Clear();  // kept for the series the file holds now
    return true;
  }

  // Replaces the file with Edit's change of what it holds, under the file's lock (TFileLock),
  // and makes that the known content. Reread reads the file again and raises when it cannot
  // be read; Edit changes a copy of the calendar and raises to leave the file as it was. When
  // the file changed between the read and the replacement (a program that takes no lock),
  // the change is made again on what it holds then. Raises OL_E_CORRUPTDATA naming the file
  // when the changed calendar would not read back, EFCreateError when the file cannot be
  // written; the file is then as it was.
  void Update(const std::function<void()>& Reread, const std::function<void(icalcomponent*)>& Edit) {
    std::string target = Target();
    TFileLock lock(target);
    for (int attempt = 0; attempt < 20; ++attempt) {
      lock.Take();  // a file another program made meanwhile is locked too
      Reread();
      TIcal copy(icalcomponent_new_clone(Root.C));
      Edit(copy.C);
      std::string text = IcalText(copy.C);
      TIcal check;
      std::vector<TAppointmentData> items;
      std::string why;
      if (!Parse(text, check, items, why))
        Fail(OL_E_CORRUPTDATA, "Cannot save into the calendar file \"" + Path +
                                   "\": the changed calendar would not read back (" + why + ")");
      TDiskFile written;
      if (!Replace(target, text, written)) continue;
      Root = std::move(check);
      Items = std::move(items);
      Disk = std::move(written);
      return;
    }
    throw EFCreateError(Format(rtlconsts::SFileCreateError, {Path, "Another program kept changing it."}));
  }

  void CheckReadable() const {
    if (!Error.empty()) Fail(OL_E_CORRUPTDATA, Error);
  }

private:
  // The file a save replaces: Path, or the file a link at Path points to (the link stays).
  // Raises OL_E_CORRUPTDATA naming the file for a link to nothing.
  std::string Target() const {
    std::error_code ec;
    if (!fs::is_symlink(Path, ec)) return Path;
    fs::path target = fs::canonical(Path, ec);
    if (ec)
      Fail(OL_E_CORRUPTDATA, "Cannot save into the calendar file \"" + Path +
                                 "\": it is a link to nothing (" + ec.message() + ")");
    return target.string();
  }

  // Writes Text to a new file beside Target and renames it over Target if Target is still
  // the file last read (Disk). Returns true with the new file's state in Written; false when
  // Target changed meanwhile (it is then untouched). Raises EFCreateError when it cannot write.
  bool Replace(const std::string& Target, const std::string& Text, TDiskFile& Written) {
    fs::path target(Target);
    std::string temp =
        (target.parent_path() / ("." + target.filename().string() + ".new-" + RandomId())).string();
    std::string error;
    bool renamed = false;
    auto dropTemp = ScopeExit([&] {
      if (!renamed) unlink(temp.c_str());
    });
    auto failed = [&] { throw EFCreateError(Format(rtlconsts::SFileCreateError, {Path, error})); };
    if (!TryAtomicWriteFile(temp, Text, error)) failed();
    if (Disk.Exists && chmod(temp.c_str(), Disk.Stat.st_mode & 07777) != 0) {
      error = std::strerror(errno);
      failed();
    }
    TDiskFile now;
    if (!ReadDiskFile(Target, now, error)) failed();
    if (!SameFile(now, Disk)) return false;
    if (rename(temp.c_str(), Target.c_str()) != 0) {
      error = std::strerror(errno);
      failed();
    }
    renamed = true;
    SyncFolder(target.parent_path().string());
    Written = TDiskFile();
    Written.Exists = true;
    Written.Text = Text;
    stat(Target.c_str(), &Written.Stat);  // no stat: the next save's check reads the file again
    return true;
  }

public:
  static bool Parse(const std::string& Text, TIcal& Root, std::vector<TAppointmentData>& Items,
                    std::string& Why) {
    if (Text.find_first_not_of(" \t\r\n") == std::string::npos) {
      Root = TIcal(NewCalendar());
      return true;
    }
    if (Text.find('\0') != std::string::npos) {
      Why = "not an iCalendar file";
      return false;
    }
    TIcal root(icalparser_parse_string(Text.c_str()));
    if (!root.C || icalcomponent_isa(root.C) != ICAL_VCALENDAR_COMPONENT) {
      Why = "not an iCalendar file";
      return false;
    }
    DropEmptyTexts(root.C);
    if (icalcomponent_count_errors(root.C) > 0) {
      Why = "it does not follow the iCalendar format";
      if (icalproperty* e = FirstError(root.C)) {
        const char* m = icalproperty_get_xlicerror(e);
        if (m) Why += std::string(" (") + m + ")";
      }
      return false;
    }
    if (!ZonesExpandable(root.C, Why)) return false;
    std::map<std::string, std::size_t> seen;  // UID, index in Items
    for (icalcomponent* e = icalcomponent_get_first_component(root.C, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(root.C, ICAL_VEVENT_COMPONENT)) {
      if (IsOverride(e)) continue;
      TAppointmentData a;
      if (!ReadEvent(e, a, Why)) return false;
      if (!seen.emplace(a.Uid, Items.size()).second) {
        Why = "two events with the UID " + a.Uid;
        return false;
      }
      Items.push_back(a);
    }
    // Overrides of a series' occurrences. Those whose series the file lacks show on their
    // own: gathered by UID into an item of no rule that shows them.
    std::map<std::string, std::map<TDateTime, std::size_t>> placed;  // UID: recurrence id, index
    for (icalcomponent* e = icalcomponent_get_first_component(root.C, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(root.C, ICAL_VEVENT_COMPONENT)) {
      const char* uid = icalcomponent_get_uid(e);
      if (!uid || !*uid || !IsOverride(e)) continue;
      auto series = seen.find(uid);
      if (series == seen.end()) {
        series = seen.emplace(uid, Items.size()).first;
        Items.emplace_back().Uid = uid;
        Items.back().SeriesMissing = true;
      }
      ReadOverride(e, Items[series->second].Overrides, placed[uid]);
    }
    for (TAppointmentData& a : Items) {
      if (!a.SeriesMissing) continue;
      auto shown = std::find_if(a.Overrides.begin(), a.Overrides.end(),
                                [](const TOverride& o) { return !o.Cancelled; });
      if (shown == a.Overrides.end()) continue;
      a.Subject = shown->Subject;
      a.Start = shown->Start;
      a.End = shown->End;
      a.AllDayEvent = shown->AllDayEvent;
      a.BusyStatus = shown->BusyStatus;
      a.Sensitivity = shown->Sensitivity;
      a.ReminderSet = shown->ReminderSet;
    }
    // Nothing to show of a missing series whose overrides all cancel.
    std::erase_if(Items, [](const TAppointmentData& a) {
      return a.SeriesMissing && std::all_of(a.Overrides.begin(), a.Overrides.end(),
                                            [](const TOverride& o) { return o.Cancelled; });
    });
    Root = std::move(root);
    return true;
  }

private:
  // An empty text ("SUMMARY:", what other programs write for an untitled event) is valid
  // iCalendar, but libical drops the property and leaves an error in its place: those
  // errors go, and the text reads as empty.
  static void DropEmptyTexts(icalcomponent* C) {
    std::vector<icalproperty*> gone;
    for (icalproperty* p = icalcomponent_get_first_property(C, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(C, ICAL_XLICERROR_PROPERTY)) {
      const char* m = icalproperty_get_xlicerror(p);
      static const std::string lead = "No value for ", tail = " property.";
      std::string text = m ? m : "";
      std::size_t end = text.find(tail);
      if (text.compare(0, lead.size(), lead) != 0 || end == std::string::npos) continue;
      icalproperty_kind kind =
          icalproperty_string_to_kind(text.substr(lead.size(), end - lead.size()).c_str());
      icalvalue_kind value = icalproperty_kind_to_value_kind(kind);
      if (value == ICAL_TEXT_VALUE || value == ICAL_X_VALUE) gone.push_back(p);
    }
    for (icalproperty* p : gone) {
      icalcomponent_remove_property(C, p);
      icalproperty_free(p);
    }
    for (icalcomponent* c = icalcomponent_get_first_component(C, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(C, ICAL_ANY_COMPONENT))
      DropEmptyTexts(c);
  }

  static icalproperty* FirstError(icalcomponent* C) {
    if (icalproperty* p = icalcomponent_get_first_property(C, ICAL_XLICERROR_PROPERTY)) return p;
    for (icalcomponent* c = icalcomponent_get_first_component(C, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(C, ICAL_ANY_COMPONENT))
      if (icalproperty* p = FirstError(c)) return p;
    return nullptr;
  }
};

TFolder::TFolder() = default;
TFolder::~TFolder() = default;

std::string TFolder::CalendarPath() const { return Calendar ? Calendar->Path : ""; }

// ---- the store set --------------------------------------------------------------------------

TStoreSet::TStoreSet(std::string StoreDir) : FStoreDir(std::move(StoreDir)) {
  InitLibical();
  FWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

TStoreSet::~TStoreSet() {
  if (FWatch >= 0) close(FWatch);
}

void TStoreSet::Watch(const std::string& Dir) {
  if (FWatch < 0) return;
  for (const auto& w : FWatched)
    if (w.second == Dir) return;
  int wd = inotify_add_watch(FWatch, Dir.c_str(),
                             IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE);
  if (wd >= 0) FWatched.emplace_back(wd, Dir);
}

void TStoreSet::Rescan() {
  std::error_code ec;
  if (fs::is_directory(FStoreDir, ec)) Watch(FStoreDir);
  for (auto& [dir, m] : ReadManifests(FStoreDir)) {
    TStore* store = FindStore(m.StoreID);
    if (!store) {
      auto s = std::make_unique<TStore>();
      s->StoreID = m.StoreID;
      s->Dir = dir;
      auto top = std::make_unique<TFolder>();
      top->EntryID = m.TopEntryID;
      top->Store = s.get();
      s->Folders.push_back(std::move(top));
      store = s.get();
      FStores.push_back(std::move(s));
      Watch(dir);
    }
    store->Name = m.Name;
    store->IsDefault = m.IsDefault;
    store->Top()->Name = m.Name;
    for (const TManifestFolder& mf : m.Folders) {
      auto same = [&](const std::unique_ptr<TFolder>& f) { return f->EntryID == mf.EntryID; };
      if (std::any_of(store->Folders.begin(), store->Folders.end(), same)) continue;
      std::size_t cut = mf.Path.rfind('\\');
      std::string parentPath = cut == std::string::npos ? "" : mf.Path.substr(0, cut);
      auto parent =
          std::find_if(store->Folders.begin(), store->Folders.end(),
                       [&](const std::unique_ptr<TFolder>& f) { return SameText(f->Path, parentPath); });
      if (parent == store->Folders.end()) continue;  // its parent went from the manifest; keep what we have
      auto f = std::make_unique<TFolder>();
      f->Name = cut == std::string::npos ? mf.Path : mf.Path.substr(cut + 1);
      f->ItemType = mf.ItemType;
      f->DefaultKind = mf.DefaultKind;
      f->EntryID = mf.EntryID;
      f->Path = mf.Path;
      f->Store = store;
      f->Parent = parent->get();
      if (!mf.File.empty()) {
        f->Calendar = std::make_unique<TCalendarFile>();
        f->Calendar->FileName = mf.File;
        f->Calendar->Path = (fs::path(dir) / mf.File).string();
      }
      f->Parent->Children.push_back(f.get());
      store->Folders.push_back(std::move(f));
    }
  }
  FOrder.clear();
  for (auto& s : FStores) FOrder.push_back(s.get());
  std::stable_sort(FOrder.begin(), FOrder.end(),
                   [](TStore* a, TStore* b) { return CompareText(a->Name, b->Name) < 0; });
}

void TStoreSet::ReloadAll() {
  for (auto& s : FStores)
    for (auto& f : s->Folders)
      if (f->Calendar) ReadCalendar(f.get(), false);
}

TStore* TStoreSet::DefaultStore() const {
  for (TStore* s : FOrder)
    if (s->IsDefault) return s;
  return nullptr;
}

TStore* TStoreSet::FindStore(const std::string& StoreID) const {
  for (auto& s : FStores)
    if (s->StoreID == StoreID) return s.get();
  return nullptr;
}

TFolder* TStoreSet::FindFolder(const std::string& EntryID) const {
  for (auto& s : FStores)
    for (auto& f : s->Folders)
      if (f->EntryID == EntryID) return f.get();
  return nullptr;
}

void TStoreSet::Fire(TFolder* Folder, TChangeKind Kind, const std::string& Uid) {
  if (OnChange) OnChange(Folder, Kind, Uid);
}

void TStoreSet::ReadCalendar(TFolder* Folder, bool Notify) {
  TCalendarFile* cal = Folder->Calendar.get();
  std::vector<TAppointmentData> old = cal->Items;
  bool wasLoaded = cal->Loaded;
  if (!cal->Refresh()) return;
  ++Folder->Version;
  if (!Notify || !wasLoaded) return;
  std::map<std::string, const TAppointmentData*> before;
  for (const TAppointmentData& a : old) before[a.Uid] = &a;
  std::set<std::string> now;
  for (const TAppointmentData& a : cal->Items) {
    now.insert(a.Uid);
    auto it = before.find(a.Uid);
    if (it == before.end()) Fire(Folder, TChangeKind::Added, a.Uid);
    else if (!(*it->second == a)) Fire(Folder, TChangeKind::Changed, a.Uid);
  }
  for (const TAppointmentData& a : old)
    if (!now.count(a.Uid)) Fire(Folder, TChangeKind::Removed, a.Uid);
}

const std::vector<TAppointmentData>& TStoreSet::Items(TFolder* Folder) {
  static const std::vector<TAppointmentData> none;
  if (!Folder->Calendar) return none;
  if (!Folder->Calendar->Loaded || !Folder->Calendar->Error.empty()) ReadCalendar(Folder, false);
  Folder->Calendar->CheckReadable();
  return Folder->Calendar->Items;
}

std::vector<const TAppointmentData*> TStoreSet::ItemsNear(TFolder* Folder, TDateTime Low, TDateTime High,
                                                          bool Series) {
  const std::vector<TAppointmentData>& items = Items(Folder);
  std::vector<const TAppointmentData*> near;
  if (!Folder->Calendar) return near;
  TTimeIndex& index = Folder->Calendar->Index;
  if (!index.Holds(Folder->Version)) index.Build(items, Folder->Version);
  for (std::size_t i : index.InWindow(Low, High, Series)) near.push_back(&items[i]);
  return near;
}

const TAppointmentData* TStoreSet::FindItem(TFolder* Folder, const std::string& Uid) {
  for (const TAppointmentData& a : Items(Folder))
    if (a.Uid == Uid) return &a;
  return nullptr;
}

void TStoreSet::Update(TFolder* Folder, const std::function<void(icalcomponent*)>& Edit) {
  TCalendarFile* cal = Folder->Calendar.get();
  // What another program wrote since the last look comes in first, with its events.
  cal->Update(
      [&] {
        ReadCalendar(Folder, true);
        cal->CheckReadable();
      },
      Edit);
  ++Folder->Version;
}

std::string TStoreSet::SaveItem(TFolder* Folder, const TAppointmentData& Data) {
  if (!Folder->Calendar) Fail(OL_E_NOSUPPORT, "The folder \"" + Folder->Name + "\" holds no appointments");
  GV_ASSERT(Data.BusyStatus >= 0 && Data.BusyStatus <= 3 && Data.Sensitivity >= 0 && Data.Sensitivity <= 3);
  std::string uid = Data.Uid.empty() ? RandomId() + "@tembrel" : Data.Uid;
  Update(Folder, [&](icalcomponent* Cal) {
    icalcomponent* ev = nullptr;
    if (Data.Uid.empty()) {
      ev = icalcomponent_new_vevent();
      icalcomponent_set_uid(ev, uid.c_str());
      icalcomponent_add_component(Cal, ev);
    } else if (!(ev = FindEvent(Cal, uid))) {
      Fail(OL_E_NOTFOUND, "The appointment was not found; it may have been deleted");
    }
    WriteEvent(Cal, ev, Data, !Data.Uid.empty());
  });
  Fire(Folder, Data.Uid.empty() ? TChangeKind::Added : TChangeKind::Changed, uid);
  return uid;
}

void TStoreSet::DeleteItem(TFolder* Folder, const std::string& Uid) {
  if (!Folder->Calendar) Fail(OL_E_NOTFOUND, "The appointment was not found");
  Update(Folder, [&](icalcomponent* Cal) {
    // The series and every override of its occurrences.
    std::vector<icalcomponent*> gone;
    for (icalcomponent* e = icalcomponent_get_first_component(Cal, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(Cal, ICAL_VEVENT_COMPONENT)) {
      const char* u = icalcomponent_get_uid(e);
      if (u && Uid == u) gone.push_back(e);
    }
    if (Uid.empty() || !FindEvent(Cal, Uid))
      Fail(OL_E_NOTFOUND, "The appointment was not found; it may have been deleted");
    for (icalcomponent* e : gone) {
      icalcomponent_remove_component(Cal, e);
      icalcomponent_free(e);
    }
  });
  Fire(Folder, TChangeKind::Removed, Uid);
}

namespace {

// The original start of an occurrence as its series writes its times: a date for an all-day
// series, else the wall time of the series' zone (TZID set to the name to write with it),
// UTC, or floating.
icaltimetype SeriesForm(TDateTime Local, const TAppointmentData& Series, icalcomponent* Cal,
                        std::string& Tzid) {
  Tzid.clear();
  if (Series.AllDayEvent) return ToIcal(Local, true);
  icaltimetype t = InZone(Local, ZoneOf(Series.TimeZone, Cal));
  if (!Series.TimeZone.empty() && Series.TimeZone != "UTC") {
    t.zone = nullptr;
    Tzid = Series.TimeZone;
  }
  return t;
}

void AddTzid(icalproperty* P, const std::string& Tzid) {
  if (!Tzid.empty()) icalproperty_add_parameter(P, icalparameter_new_tzid(Tzid.c_str()));
}

// The overrides in Cal of the occurrence of Uid that first started at RecurrenceId.
std::vector<icalcomponent*> OverridesOf(icalcomponent* Cal, const std::string& Uid, TDateTime RecurrenceId,
                                        bool AllDay) {
  std::vector<icalcomponent*> found;
  for (icalcomponent* e = icalcomponent_get_first_component(Cal, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(Cal, ICAL_VEVENT_COMPONENT)) {
    const char* u = icalcomponent_get_uid(e);
    icalproperty* rid = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY);
    TDateTime at;
    if (!u || Uid != u || !rid || !FromIcal(icalproperty_get_datetime_with_component(rid, e), at)) continue;
    if (AllDay ? DateOf(at) == DateOf(RecurrenceId) : std::fabs(at - RecurrenceId) < OneSecond / 2)
      found.push_back(e);
  }
  return found;
}

}  // namespace

bool TStoreSet::FindOccurrence(TFolder* Folder, const std::string& Uid, TDateTime RecurrenceId,
                               TAppointmentData& Out) {
  const TAppointmentData* series = FindItem(Folder, Uid);
  if (!series || !Recurs(*series)) return false;
  // Where an override moved it, else where the series puts it.
  auto same = [&](TDateTime A) {
    return series->AllDayEvent ? DateOf(A) == DateOf(RecurrenceId)
                               : std::fabs(A - RecurrenceId) < OneSecond / 2;
  };
  for (const TOverride& o : series->Overrides)
    if (same(o.RecurrenceId)) {
      if (o.Cancelled) return false;
      std::vector<TAppointmentData> moved = Expand(Folder, *series, o.Start, o.Start);
      for (TAppointmentData& a : moved)
        if (a.Occurrence && same(a.RecurrenceId)) {
          Out = std::move(a);
          return true;
        }
      return false;
    }
  for (TAppointmentData& a : Expand(Folder, *series, RecurrenceId, RecurrenceId))
    if (a.Occurrence && same(a.RecurrenceId)) {
      Out = std::move(a);
      return true;
    }
  return false;
}

void TStoreSet::SaveOccurrence(TFolder* Folder, const TAppointmentData& Data) {
  GV_ASSERT(Data.Occurrence && !Data.Uid.empty());
  if (!Folder->Calendar) Fail(OL_E_NOTFOUND, "The appointment was not found");
  Update(Folder, [&](icalcomponent* Cal) {
    const TAppointmentData* series = FindItem(Folder, Data.Uid);
    if (!series) Fail(OL_E_NOTFOUND, "The appointment was not found; it may have been deleted");
    std::vector<icalcomponent*> overrides =
        OverridesOf(Cal, Data.Uid, Data.RecurrenceId, series->AllDayEvent);
    icalcomponent* ev = overrides.empty() ? nullptr : overrides.back();  // the one that stands
    if (!ev) {
      if (!FindEvent(Cal, Data.Uid))
        Fail(OL_E_NOTFOUND, "The appointment was not found; it may have been deleted");
      ev = icalcomponent_new_vevent();
      icalcomponent_set_uid(ev, Data.Uid.c_str());
      std::string tzid;
      icalproperty* rid = icalproperty_new_recurrenceid(SeriesForm(Data.RecurrenceId, *series, Cal, tzid));
      AddTzid(rid, tzid);
      icalcomponent_add_property(ev, rid);
      icalcomponent_add_component(Cal, ev);
    }
    TAppointmentData own = Data;
    own.TimeZone = series->TimeZone;
    WriteEvent(Cal, ev, own, !overrides.empty());
  });
  Fire(Folder, TChangeKind::Changed, Data.Uid);
}

void TStoreSet::DeleteOccurrence(TFolder* Folder, const TAppointmentData& Data) {
  GV_ASSERT(Data.Occurrence && !Data.Uid.empty());
  if (!Folder->Calendar) Fail(OL_E_NOTFOUND, "The appointment was not found");
  Update(Folder, [&](icalcomponent* Cal) {
    const TAppointmentData* series = FindItem(Folder, Data.Uid);
    icalcomponent* ev = FindEvent(Cal, Data.Uid);
    if (!series || !ev) Fail(OL_E_NOTFOUND, "The appointment was not found; it may have been deleted");
    std::string tzid;
    icalproperty* ex = icalproperty_new_exdate(SeriesForm(Data.RecurrenceId, *series, Cal, tzid));
    AddTzid(ex, tzid);
    icalcomponent_add_property(ev, ex);
    for (icalcomponent* o : OverridesOf(Cal, Data.Uid, Data.RecurrenceId, series->AllDayEvent)) {
      icalcomponent_remove_component(Cal, o);
      icalcomponent_free(o);
    }
  });
  Fire(Folder, TChangeKind::Changed, Data.Uid);
}

std::vector<TAppointmentData> TStoreSet::Expand(TFolder* Folder, const TAppointmentData& Series,
                                                TDateTime Low, TDateTime High) {
  InitLibical();
  TCalendarFile* cal = Folder->Calendar.get();
  GV_ASSERT(cal && cal->Loaded);
  return ExpandSeries(Series, ZoneOf(Series.TimeZone, cal->Root.C), Low, High, cal->CountedEnds);
}

void TStoreSet::Poll() {
  std::set<std::string> dirty;  // "dir/name"
  bool rescan = false;
  if (FWatch >= 0) {
    alignas(inotify_event) char buf[8192];
    for (;;) {
      ssize_t n = read(FWatch, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n;) {
        auto* e = reinterpret_cast<inotify_event*>(buf + i);
        std::string name = e->len ? e->name : "";
        for (const auto& w : FWatched)
          if (w.first == e->wd) {
            if (w.second == FStoreDir || name == ManifestName) rescan = true;
            else dirty.insert(w.second + "/" + name);
          }
        if (e->mask & IN_Q_OVERFLOW) rescan = true;
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }
  if (rescan) {
    // A manifest another program left half-written is read at the next look; what we know stays.
    try {
      Rescan();
    } catch (const EOleSysError&) {
    }
  }
  for (auto& s : FStores)
    for (auto& f : s->Folders) {
      if (!f->Calendar || !f->Calendar->Loaded) continue;
      // A link is followed to its file's folder; a link pointed elsewhere is read again.
      bool relinked = WatchLinkTarget(f.get());
      auto target = std::find_if(FLinkTargets.begin(), FLinkTargets.end(),
                                 [&](const auto& L) { return L.first == f.get(); });
      // Without a change watch every file is compared; a full look follows a lost event too.
      if (FWatch < 0 || rescan || relinked || dirty.count(s->Dir + "/" + f->Calendar->FileName) ||
          (target != FLinkTargets.end() && dirty.count(target->second)))
        ReadCalendar(f.get(), true);
    }
}

bool TStoreSet::WatchLinkTarget(TFolder* Folder) {
  std::error_code ec;
  std::string target;
  const std::string path = Folder->CalendarPath();
  if (fs::is_symlink(path, ec)) {
    fs::path t = fs::canonical(path, ec);
    if (!ec) target = t.string();
  }
  auto known = std::find_if(FLinkTargets.begin(), FLinkTargets.end(),
                            [&](const auto& L) { return L.first == Folder; });
  if (known == FLinkTargets.end()) {
    if (target.empty()) return false;
    known = FLinkTargets.insert(FLinkTargets.end(), {Folder, ""});
  }
  if (known->second == target) return false;
  known->second = target;
  if (!target.empty()) Watch(fs::path(target).parent_path().string());
  return true;
}

// ---- store files ----------------------------------------------------------------------------

void TStoreSet::CreateStoreFiles(const std::string& StoreDir, const std::string& StoreName, bool IsDefault) {
  CheckName(StoreName);
  InitLibical();
  auto existing = ReadManifests(StoreDir);
  for (const auto& [dir, m] : existing)
    if (SameText(m.Name, StoreName)) throw Exception("A store named \"" + StoreName + "\" exists already");
  fs::path dir = fs::path(StoreDir) / FileNameOf(StoreName);
  std::error_code ec;
  fs::create_directories(StoreDir, ec);
  if (!fs::create_directory(dir, ec))
    throw Exception("Cannot create the store folder \"" + dir.string() + "\"" +
                    (ec ? ": " + ec.message() : ""));
  TManifest m;
  m.StoreID = RandomId();
  m.TopEntryID = RandomId();
  m.Name = StoreName;
  m.IsDefault = IsDefault;
  static const struct {
    const char* Name;
    int ItemType, Kind;
  } defaults[] = {{"Inbox", 0, 6},   {"Outbox", 0, 4},   {"Sent Items", 0, 5}, {"Deleted Items", 0, 3},
                  {"Drafts", 0, 16}, {"Calendar", 1, 9}, {"Contacts", 2, 10},  {"Tasks", 3, 13},
                  {"Notes", 5, 12},  {"Journal", 4, 11}};
  for (const auto& d : defaults) {
    TManifestFolder f{RandomId(), d.ItemType, d.Kind, d.ItemType == 1 ? FileNameOf(d.Name) + ".ics" : "",
                      d.Name};
    if (!f.File.empty()) AtomicWriteFile((dir / f.File).string(), IcalText(TIcal(NewCalendar()).C));
    m.Folders.push_back(f);
  }
  m.Write((dir / ManifestName).string());
  // One default store: the others give the flag up.
  if (IsDefault)
    for (auto& [odir, om] : existing)
      if (om.IsDefault) {
        om.IsDefault = false;
        om.Write((fs::path(odir) / ManifestName).string());
      }
}

namespace {
// The manifest of the store named first in a "\" path, and the rest of the path.
std::pair<std::string, TManifest> ManifestOf(const std::string& StoreDir, const std::string& FolderPath,
                                             std::string& Rest) {
  std::vector<std::string> parts = Split(FolderPath, '\\');
  for (auto& [dir, m] : ReadManifests(StoreDir))
    if (SameText(m.Name, parts[0])) {
      std::size_t cut = FolderPath.find('\\');
      Rest = cut == std::string::npos ? "" : FolderPath.substr(cut + 1);
      return {dir, m};
    }
  throw Exception("There is no store named \"" + parts[0] + "\"");
}
}  // namespace

void TStoreSet::CreateFolderFiles(const std::string& StoreDir, const std::string& FolderPath, int ItemType) {
  if (ItemType < 0 || ItemType > 7)
    throw Exception("The item type " + std::to_string(ItemType) + " is not 0 to 7");
  for (const std::string& name : Split(FolderPath, '\\')) CheckName(name);
  std::string rest;
  auto [dir, m] = ManifestOf(StoreDir, FolderPath, rest);
  if (rest.empty()) throw Exception("The path \"" + FolderPath + "\" names a store, not a folder in it");
  std::size_t cut = rest.rfind('\\');
  if (cut != std::string::npos) {
    std::string parent = rest.substr(0, cut);
    if (std::none_of(m.Folders.begin(), m.Folders.end(),
                     [&](const TManifestFolder& f) { return SameText(f.Path, parent); }))
      throw Exception("There is no folder \"" + parent + "\" in the store \"" + m.Name + "\"");
  }
  for (const TManifestFolder& f : m.Folders)
    if (SameText(f.Path, rest)) throw Exception("The folder \"" + FolderPath + "\" exists already");
  TManifestFolder f{RandomId(), ItemType, 0, "", rest};
  if (ItemType == 1) {
    std::string base = FileNameOf(rest);
    f.File = base + ".ics";
    for (int i = 2; std::any_of(m.Folders.begin(), m.Folders.end(),
                                [&](const TManifestFolder& o) { return o.File == f.File; });
         ++i)
      f.File = base + "-" + std::to_string(i) + ".ics";
    AtomicWriteFile((fs::path(dir) / f.File).string(), IcalText(TIcal(NewCalendar()).C));
  }
  m.Folders.push_back(f);
  m.Write((fs::path(dir) / ManifestName).string());
}

std::string TStoreSet::CalendarFileOf(const std::string& StoreDir, const std::string& FolderPath) {
  std::string rest;
  auto [dir, m] = ManifestOf(StoreDir, FolderPath, rest);
  for (const TManifestFolder& f : m.Folders)
    if (SameText(f.Path, rest)) {
      if (f.File.empty()) throw Exception("The folder \"" + FolderPath + "\" is not a calendar folder");
      return (fs::path(dir) / f.File).string();
    }
  throw Exception("There is no folder \"" + FolderPath + "\"");
}

}  // namespace gvoutlook
