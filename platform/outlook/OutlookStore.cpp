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
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <set>
#include <sstream>

#include "com/ComObj.h"
#include "outlook/IcsText.h"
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

// The instant of a local wall time, to the second. A wall time that comes twice (the repeated
// hour of a fall-back) is the one with the UTC offset Offset (seconds east) when that is one
// of the two, else the earlier; one that never comes (a spring-forward gap) is mktime's.
time_t LocalInstant(TDateTime Local, long Offset) {
  icaltimetype t = ToIcal(Local, false);
  auto instant = [&](int Dst) {
    std::tm lt{};
    lt.tm_year = t.year - 1900;
    lt.tm_mon = t.month - 1;
    lt.tm_mday = t.day;
    lt.tm_hour = t.hour;
    lt.tm_min = t.minute;
    lt.tm_sec = t.second;
    lt.tm_isdst = Dst;
    return mktime(&lt);
  };
  // The instants whose local wall time it is, with their offsets.
  time_t found[2];
  long offsets[2];
  int n = 0;
  for (int dst : {1, 0}) {
    time_t at = instant(dst);
    std::tm back{};
    if (at == static_cast<time_t>(-1) || !localtime_r(&at, &back) || back.tm_hour != t.hour ||
        back.tm_min != t.minute || back.tm_mday != t.day || (n == 1 && found[0] == at))
      continue;
    found[n] = at;
    offsets[n++] = back.tm_gmtoff;
  }
  for (int i = 0; i < n; ++i)
    if (offsets[i] == Offset) return found[i];
  if (n > 0) return n == 2 ? std::min(found[0], found[1]) : found[0];
  return instant(-1);
}

// A local date-time as the wall time in Zone (with Zone attached), to the second; the
// floating time itself when Zone is nullptr.
icaltimetype InZone(TDateTime Local, icaltimezone* Zone) {
  if (!Zone) return ToIcal(Local, false);
  return icaltime_from_timet_with_zone(LocalInstant(Local, LONG_MIN), 0, Zone);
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

// One VEVENT as appointment fields; false with the reason when it cannot be read. An event
// without UID reads with an empty Uid (the caller gives it an identity).
bool ReadEvent(icalcomponent* Ev, TAppointmentData& A, std::string& Why) {
  const char* uid = icalcomponent_get_uid(Ev);
  A = TAppointmentData();
  A.Uid = uid ? uid : "";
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
  icalproperty* dtend = icalcomponent_get_first_property(Ev, ICAL_DTEND_PROPERTY);
  if (dtend || icalcomponent_get_first_property(Ev, ICAL_DURATION_PROPERTY)) {
    // An event that gives both (which it must not) ends at its DTEND, as readers take it.
    icaltimetype te =
        dtend ? icalproperty_get_datetime_with_component(dtend, Ev) : icalcomponent_get_dtend(Ev);
    if (!FromIcal(te, A.End) || A.End < A.Start) {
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

}  // namespace

void TakeOverrideFields(const TOverride& O, TAppointmentData& A) {
  A.Subject = O.Subject;
  A.Start = O.Start;
  A.End = O.End;
  A.AllDayEvent = O.AllDayEvent;
  A.BusyStatus = O.BusyStatus;
  A.Sensitivity = O.Sensitivity;
  A.ReminderSet = O.ReminderSet;
}

namespace {

// Reads an override VEVENT (with RECURRENCE-ID) into o; false when it cannot be read (it is
// then left out). Which of several overrides of one occurrence stands is the caller's choice.
bool ReadOverride(icalcomponent* Ev, TOverride& o) {
  o = TOverride();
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
  return true;
}

// ---- writing ----------------------------------------------------------------------------

// "yyyymmddThhmmss" (with "Z" for UTC) or "yyyymmdd" for a date.
std::string IcalValue(icaltimetype T, bool Utc) {
  char buf[32];
  if (T.is_date) std::snprintf(buf, sizeof buf, "%04d%02d%02d", T.year, T.month, T.day);
  else
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02d%s", T.year, T.month, T.day, T.hour, T.minute,
                  T.second, Utc ? "Z" : "");
  return buf;
}

// A parameter's value in a content line's parameter text (";A=1;TZID=..."), quotes removed;
// "" when it has none.
std::string ParamOf(const std::string& Params, const char* Name) {
  std::size_t n = std::strlen(Name);
  bool quoted = false;
  for (std::size_t i = 0; i < Params.size(); ++i) {
    if (Params[i] == '"') quoted = !quoted;
    if (quoted || Params[i] != ';' || strncasecmp(Params.c_str() + i + 1, Name, n) != 0 ||
        i + 1 + n >= Params.size() || Params[i + 1 + n] != '=')
      continue;
    std::size_t b = i + 2 + n, e = b;
    bool q = false;
    while (e < Params.size() && (q || Params[e] != ';')) {
      if (Params[e] == '"') q = !q;
      ++e;
    }
    std::string v = Params.substr(b, e - b);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  }
  return "";
}

// How a time line gives its time: its zone (nullptr for a floating time or a zone nobody
// knows) and whether it is in UTC.
struct TTimeForm {
  bool Utc = false;
  std::string Tzid;
  icaltimezone* Zone = nullptr;
};
TTimeForm FormOf(const TIcsLine& Line, icalcomponent* Zones) {
  TTimeForm f;
  f.Utc = !Line.Value.empty() && (Line.Value.back() == 'Z' || Line.Value.back() == 'z');
  f.Tzid = f.Utc ? "" : ParamOf(Line.Params, "TZID");
  f.Zone = f.Utc ? icaltimezone_get_utc_timezone() : ZoneOf(f.Tzid, Zones);
  return f;
}

// The UTC offset (seconds east) in local time of the instant a time line gives; Fallback
// when it gives none.
long OffsetOf(const TIcsLine& Line, const TTimeForm& Form, long Fallback) {
  if (!Form.Zone) return Fallback;
  icaltimetype t = icaltime_from_string(Line.Value.c_str());
  if (icaltime_is_null_time(t) || t.is_date) return Fallback;
  time_t at = icaltime_as_timet_with_zone(t, Form.Zone);
  std::tm lt{};
  return localtime_r(&at, &lt) ? lt.tm_gmtoff : Fallback;
}

// The value of a local time written in Form; Offset resolves a repeated wall time.
std::string TimeIn(TDateTime Local, const TTimeForm& Form, long Offset) {
  if (!Form.Zone) return IcalValue(ToIcal(Local, false), false);
  icaltimetype t = icaltime_from_timet_with_zone(LocalInstant(Local, Offset), 0, Form.Zone);
  return IcalValue(t, Form.Utc);
}

// A TZID parameter's value as written: quoted when it holds a character that ends a value.
std::string TzidParam(const std::string& Tzid) {
  return Tzid.find_first_of(":;,") == std::string::npos ? Tzid : "\"" + Tzid + "\"";
}

bool SameSecond(TDateTime A, TDateTime B) { return std::llround(A * 86400.0) == std::llround(B * 86400.0); }

// Writes the fields this server owns into one VEVENT's text. With Old (what the file holds
// for it) only the lines of fields that differ are written, each time in the form and zone it
// was read in; every other line stays as written. Without Old it is a new event and every
// field is written (times floating, as the server's own). A saved event is marked changed:
// DTSTAMP, and for one that was there LAST-MODIFIED and SEQUENCE counted up.
void WriteEvent(TIcsComponentText& Ev, const TAppointmentData& A, const TAppointmentData* Old,
                icalcomponent* Zones) {
  icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
  std::string stamp = IcalValue(now, true);
  Ev.Set("DTSTAMP", {"DTSTAMP:" + stamp});
  if (Old) {
    Ev.Set("LAST-MODIFIED", {"LAST-MODIFIED:" + stamp});
    TIcsLine seq;
    long sequence = Ev.Get("SEQUENCE", seq) ? std::strtol(seq.Value.c_str(), nullptr, 10) : 0;
    Ev.Set("SEQUENCE", {"SEQUENCE:" + std::to_string(std::clamp<long>(sequence, 0, 1L << 30) + 1)});
  }
  // An untitled appointment has no SUMMARY.
  if (!Old || A.Subject != Old->Subject)
    Ev.Set("SUMMARY", A.Subject.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{"SUMMARY:" + EscapeIcsText(A.Subject)});

  TIcsLine start, end;
  bool hasStart = Ev.Get("DTSTART", start), hasEnd = Ev.Get("DTEND", end);
  bool byDuration = !hasEnd && Ev.Has("DURATION");
  bool newForm = !Old || A.AllDayEvent != Old->AllDayEvent || !hasStart;
  if (newForm) {
    Ev.Set("DURATION", {});
    byDuration = false;
  }
  if (A.AllDayEvent) {
    // Whole days: the end date is the day after the last one.
    TDateTime first = DateOf(A.Start);
    TDateTime last = DateOf(A.End) == A.End ? DateOf(A.End) : DateOf(A.End) + 1;
    if (last <= first) last = first + 1;
    auto date = [&](const char* Name, const TIcsLine& Line, bool Kept, TDateTime Day) {
      std::string head = Kept ? std::string(Name) + Line.Params : std::string(Name) + ";VALUE=DATE";
      Ev.Set(Name, {head + ":" + IcalValue(ToIcal(Day, true), false)});
    };
    if (newForm || DateOf(A.Start) != DateOf(Old->Start)) date("DTSTART", start, !newForm, first);
    TDateTime oldLast = Old ? (DateOf(Old->End) == Old->End ? DateOf(Old->End) : DateOf(Old->End) + 1) : 0;
    if (Old && !newForm && byDuration) {
      if (last - first != oldLast - DateOf(Old->Start))
        Ev.Set("DURATION", {"DURATION:P" + std::to_string(std::lround(last - first)) + "D"});
    } else if (newForm || last != oldLast) {
      date("DTEND", end, !newForm && hasEnd, last);
    }
  } else {
    TTimeForm startForm = hasStart && !newForm ? FormOf(start, Zones) : TTimeForm();
    if (newForm && !A.TimeZone.empty()) {
      // A change to or from all-day keeps the event's zone.
      startForm.Utc = A.TimeZone == "UTC";
      startForm.Tzid = startForm.Utc ? "" : A.TimeZone;
      startForm.Zone = ZoneOf(A.TimeZone, Zones);
    }
    auto head = [&](const char* Name, const TIcsLine* Line, const TTimeForm& Form) {
      if (Line) return std::string(Name) + Line->Params;
      return std::string(Name) + (Form.Tzid.empty() || !Form.Zone ? "" : ";TZID=" + TzidParam(Form.Tzid));
    };
    if (newForm || !SameSecond(A.Start, Old->Start)) {
      long offset = hasStart && !newForm ? OffsetOf(start, startForm, LONG_MIN) : LONG_MIN;
      Ev.Set("DTSTART", {head("DTSTART", newForm ? nullptr : &start, startForm) + ":" +
                         TimeIn(A.Start, startForm, offset)});
    }
    if (Old && !newForm && byDuration) {
      if (!SameSecond(A.End - A.Start, Old->End - Old->Start)) {
        char* d = icaldurationtype_as_ical_string_r(
            icaldurationtype_from_int(static_cast<int>(std::llround((A.End - A.Start) * 86400.0))));
        Ev.Set("DURATION", {std::string("DURATION:") + (d ? d : "PT0S")});
        icalmemory_free_buffer(d);
      }
    } else if (newForm || !SameSecond(A.End, Old->End)) {
      bool kept = !newForm && hasEnd;
      TTimeForm endForm = kept ? FormOf(end, Zones) : startForm;
      long offset = kept ? OffsetOf(end, endForm, LONG_MIN) : LONG_MIN;
      Ev.Set("DTEND", {head("DTEND", kept ? &end : nullptr, endForm) + ":" + TimeIn(A.End, endForm, offset)});
    }
  }
  if (!Old || A.BusyStatus != Old->BusyStatus) {
    Ev.Set("TRANSP", {A.BusyStatus == 0 ? "TRANSP:TRANSPARENT" : "TRANSP:OPAQUE"});
    Ev.Set(BusyProp, {std::string(BusyProp) + ":" + BusyNames[A.BusyStatus]});
  }
  if (!Old || A.Sensitivity != Old->Sensitivity) {
    static const char* const classes[] = {"CLASS:PUBLIC", "CLASS:X-PERSONAL", "CLASS:PRIVATE",
                                          "CLASS:CONFIDENTIAL"};
    Ev.Set("CLASS", {classes[A.Sensitivity]});
  }
  if (!Old || A.ReminderSet != Old->ReminderSet) {
    if (!A.ReminderSet) {
      Ev.RemoveComponents("VALARM");
    } else if (!Ev.HasComponent("VALARM")) {
      std::string eol = Ev.Eol();
      Ev.AddComponent(
          "BEGIN:VALARM" + eol + "ACTION:DISPLAY" + eol +
          FoldIcsLine("DESCRIPTION:" + EscapeIcsText(A.Subject.empty() ? "Reminder" : A.Subject), Ev.Eol()) +
          "TRIGGER:-PT15M" + eol + "END:VALARM" + eol);
    }
  }
}

}  // namespace

// ---- calendar files -------------------------------------------------------------------------

// One VEVENT of a calendar file as the last read found it.
struct TEventRead {
  std::size_t Begin = 0, End = 0;  // its bytes in the file's text
  std::uint64_t Hash = 0;          // of those bytes, for an event without UID
  std::string Uid;                 // its UID, or the identity of a shown event without one
  bool HasUid = false;             // the file gives its UID
  bool Readable = false;           // it reads as a series or as an override (Override)
  bool IsOverride = false;
  // A series' fields (without overrides) until the items take them; a series the last read
  // showed too is Taken from its items instead (the index there).
  std::unique_ptr<TAppointmentData> Series;
  int Taken = -1;
  std::unique_ptr<TOverride> Override;
  int Item = -1;  // its appointment in the file's items; -1 when it shows as none
};

// What one read of a calendar file's text found.
struct TCalendarRead {
  TIcal Zones;                     // a VCALENDAR holding the VTIMEZONE of each TZID the file defines
  std::uint64_t ZonesKey = 0;      // the zones' text and the process's zone: reads in another differ
  std::vector<TEventRead> Events;  // the VEVENTs of the file's calendars, in file order
  std::vector<TAppointmentData> Items;     // the shown series, once resolved (TCalendarFile::Resolve)
  std::size_t Shown = 0;                   // how many series show
  std::size_t Append = std::string::npos;  // the END line of the last calendar; npos: there is none
  std::string Eol = "\r\n";                // the line break of that calendar (else of the file)
};

// A change a save makes: the bytes it replaces, and the UID that must (Kept) or must not be
// an item of the file afterwards; a kept one must read back with the fields of Saved.
struct TCalendarChange {
  std::vector<TIcsEdit> Edits;
  std::string Uid;
  bool Kept = true;
  const TAppointmentData* Saved = nullptr;
};

namespace {

// True when Read, an appointment read back after a save, holds the fields Saved that a save
// writes as they are (times may move where the local time does not exist).
bool ReadsAs(const TAppointmentData& Read, const TAppointmentData& Saved) {
  std::string subject = Saved.Subject;
  std::erase(subject, '\r');
  return Read.Subject == subject && Read.AllDayEvent == Saved.AllDayEvent &&
         Read.BusyStatus == Saved.BusyStatus && Read.Sensitivity == Saved.Sensitivity &&
         Read.ReminderSet == Saved.ReminderSet;
}

// Components nested deeper than this inside a calendar's component are not given to libical
// (whose reading and freeing recurse); such a component is left out and kept as it is.
constexpr int MaxDepth = 32;

// The identity of an event the file gives no UID: its text's hash (and its count among equal
// texts), so it stays the same while the event does; a save writes it as the event's UID.
std::string IdentityOf(std::uint64_t Hash, int Nth) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%016llX-%d@tembrel-nouid", static_cast<unsigned long long>(Hash), Nth);
  return buf;
}

// Reads one VEVENT's text into Ev (libical, TZIDs through Zones); Ev.Readable false when it
// cannot be shown.
void ReadEventText(std::string_view Text, icalcomponent* Zones, TEventRead& Ev) {
  TIcal c(icalparser_parse_string(std::string(Text).c_str()));
  if (!c.C || icalcomponent_isa(c.C) != ICAL_VEVENT_COMPONENT) return;
  const char* uid = icalcomponent_get_uid(c.C);
  Ev.HasUid = uid && *uid;
  Ev.Uid = Ev.HasUid ? uid : "";
  // Inside the zones' calendar for the time of the read, so its TZIDs resolve.
  icalcomponent_add_component(Zones, c.C);
  auto out = ScopeExit([&] { icalcomponent_remove_component(Zones, c.C); });
  std::string why;
  TIcsLine summary;
  bool titled = FindIcsProperty(Text, "SUMMARY", summary);
  if (IsOverride(c.C)) {
    auto one = std::make_unique<TOverride>();
    if (!Ev.HasUid || !ReadOverride(c.C, *one)) return;
    Ev.Override = std::move(one);
    if (titled) Ev.Override->Subject = UnescapeIcsText(summary.Value);
    Ev.IsOverride = true;
  } else {
    Ev.Series = std::make_unique<TAppointmentData>();
    if (!ReadEvent(c.C, *Ev.Series, why)) {
      Ev.Series.reset();
      return;
    }
    // libical cuts a value's leading blanks; the text has them.
    if (titled) Ev.Series->Subject = UnescapeIcsText(summary.Value);
  }
  Ev.Readable = true;
}

}  // namespace

// One calendar folder's file: its text as last read (kept whole: a save changes only the
// bytes of what it changes), what that text reads as, and the appointments in it.
class TCalendarFile {
public:
  std::string FileName;
  std::string Path;
  TCalendarRead Read;
  std::vector<TAppointmentData> Items;
  bool Loaded = false;
  TDiskFile Disk;     // the file as last read or written
  std::string Error;  // non-empty while the file on disk cannot be read
  TCountedEnds CountedEnds;  // what expansions of its series counted (see Expand)
  TTimeIndex Index;          // Items by time (see ItemsNear)

  // Reads the file. True when its content differs from what was known and could be read
  // (Items then hold the new content, Old what they held before); false when it is unchanged
  // or cannot be read (Error).
  bool Refresh(std::vector<TAppointmentData>& Old) {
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
    TCalendarRead read;
    if (!Parse(disk.Text, read, why)) {
      Error = "Cannot read the calendar file \"" + Path + "\": " + why;
      return false;
    }
    Error.clear();
    Resolve(read, false);
    Old = std::move(Items);
    Commit(std::move(read), std::move(disk));
    CountedEnds.Clear();  // kept for the series the file holds now
    return true;
  }

  // Replaces the file with Edit's change of its text, under the file's lock (TFileLock), and
  // makes that the known content. Reread reads the file again and raises when it cannot be
  // read; Edit gives the change of the text as it stands then, or raises to leave the file as
  // it was. When the file changed between the read and the replacement (a program that takes
  // no lock), the change is made again on what it holds then. Raises OL_E_CORRUPTDATA naming
  // the file when the changed text would not read back, EFCreateError when the file cannot
  // be written; the file is then as it was.
  void Update(const std::function<void()>& Reread,
              const std::function<TCalendarChange(const TCalendarFile&)>& Edit) {
    std::string target = Target();
    TFileLock lock(target);
    for (int attempt = 0; attempt < 20; ++attempt) {
      lock.Take();  // a file another program made meanwhile is locked too
      Reread();
      TCalendarChange change = Edit(*this);
      std::string text = SpliceIcs(Disk.Text, change.Edits);
      TCalendarRead read;
      std::string why;
      bool ok = Parse(text, read, why);
      auto item = std::find_if(read.Events.begin(), read.Events.end(),
                               [&](const TEventRead& e) { return e.Item >= 0 && e.Uid == change.Uid; });
      if (ok && (item != read.Events.end()) != change.Kept) {
        ok = false;
        why = change.Kept ? "the appointment does not read back" : "the appointment is still there";
      } else if (ok && change.Saved &&
                 !ReadsAs(item->Taken >= 0 ? Items[static_cast<std::size_t>(item->Taken)] : *item->Series,
                          *change.Saved)) {
        ok = false;
        why = "the appointment reads back with other fields";
      }
      if (!ok)
        Fail(OL_E_CORRUPTDATA, "Cannot save into the calendar file \"" + Path +
                                   "\": the changed calendar would not read back (" + why + ")");
      TDiskFile written;
      if (!Replace(target, text, written)) continue;
      Resolve(read, true);
      Commit(std::move(read), std::move(written));
      return;
    }
    throw EFCreateError(Format(rtlconsts::SFileCreateError, {Path, "Another program kept changing it."}));
  }

  void CheckReadable() const {
    if (!Error.empty()) Fail(OL_E_CORRUPTDATA, Error);
  }

  // The series VEVENT shown as the appointment Uid, or nullptr.
  const TEventRead* FindSeries(const std::string& Uid) const {
    for (const TEventRead& e : Read.Events)
      if (e.Item >= 0 && e.Uid == Uid) return &e;
    return nullptr;
  }

  // The edit that puts a new component's text into the file: before the END line of its
  // last calendar, or in a calendar of its own at the end when the file holds none.
  TIcsEdit AppendEdit(const std::string& Component) const {
    if (Read.Append != std::string::npos) return {Read.Append, Read.Append, Component};
    const std::string& eol = Read.Eol;
    std::string calendar = "BEGIN:VCALENDAR" + eol + "PRODID:" + ProdId + eol + "VERSION:2.0" + eol +
                           Component + "END:VCALENDAR" + eol;
    const std::string& text = Disk.Text;
    // An empty file (blanks at most) becomes the calendar; bare components stay before it.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return {0, text.size(), calendar};
    return {text.size(), text.size(), (text.back() == '\n' ? "" : eol) + calendar};
  }

private:
  // Puts the shown series of R, as Parse left them, into R.Items with their overrides: each
  // read anew, or taken from Items (moved there when Move, else copied).
  void Resolve(TCalendarRead& R, bool Move) {
    R.Items.clear();
    R.Items.reserve(R.Shown);
    bool overridden = false;
    for (TEventRead& e : R.Events) {
      overridden = overridden || (e.Readable && e.IsOverride);
      if (e.Item < 0) continue;
      GV_ASSERT(e.Taken >= 0 || e.Series);
      if (e.Taken < 0) R.Items.push_back(std::move(*e.Series));
      else if (Move) R.Items.push_back(std::move(Items[static_cast<std::size_t>(e.Taken)]));
      else R.Items.push_back(Items[static_cast<std::size_t>(e.Taken)]);
      e.Series.reset();
      e.Taken = -1;
      R.Items.back().Uid = e.Uid;
      R.Items.back().Overrides.clear();
    }
    // Overrides of a series' occurrences, in file order: a later one of the same occurrence
    // stands. Those whose series the file lacks show on their own: gathered by UID into an
    // item of no rule that shows them.
    if (!overridden) return;
    std::unordered_map<std::string_view, std::size_t> series;
    for (const TEventRead& e : R.Events)
      if (e.Item >= 0) series.emplace(e.Uid, static_cast<std::size_t>(e.Item));
    std::vector<std::vector<const TOverride*>> overrides(R.Items.size());
    for (const TEventRead& e : R.Events) {
      if (!e.Readable || !e.IsOverride) continue;
      auto s = series.find(e.Uid);
      if (s == series.end()) {
        s = series.emplace(e.Uid, R.Items.size()).first;
        R.Items.emplace_back().Uid = e.Uid;
        R.Items.back().SeriesMissing = true;
        overrides.emplace_back();
      }
      overrides[s->second].push_back(e.Override.get());
    }
    for (std::size_t i = 0; i < overrides.size(); ++i) {
      if (overrides[i].empty()) continue;
      std::set<TDateTime> taken;
      std::vector<TOverride>& list = R.Items[i].Overrides;
      for (auto o = overrides[i].rbegin(); o != overrides[i].rend(); ++o)
        if (taken.insert((*o)->RecurrenceId).second) list.push_back(**o);
      std::reverse(list.begin(), list.end());
    }
    for (TAppointmentData& a : R.Items) {
      if (!a.SeriesMissing) continue;
      auto shown = std::find_if(a.Overrides.begin(), a.Overrides.end(), [](const TOverride& o) { return !o.Cancelled; });
      if (shown == a.Overrides.end()) continue;
      TakeOverrideFields(*shown, a);
    }
    // Nothing to show of a missing series whose overrides all cancel.
    std::erase_if(R.Items, [](const TAppointmentData& a) {
      return a.SeriesMissing && std::all_of(a.Overrides.begin(), a.Overrides.end(),
                                            [](const TOverride& o) { return o.Cancelled; });
    });
  }

  void Commit(TCalendarRead&& R, TDiskFile&& D) {
    Items = std::move(R.Items);
    Read = std::move(R);
    Disk = std::move(D);
    Loaded = true;
  }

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
  // the file last read (Disk). Returns true with the new file's state in Written (which takes
  // Text); false when Target changed meanwhile (it is then untouched). Raises EFCreateError
  // when it cannot write.
  bool Replace(const std::string& Target, std::string& Text, TDiskFile& Written) {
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
    Written.Text = std::move(Text);
    stat(Target.c_str(), &Written.Stat);  // no stat: the next save's check reads the file again
    return true;
  }

  // Reads Text into Out: every VEVENT of its calendars that can be read, each series once
  // (the first of a UID), overrides with their series. What cannot be shown is left out and
  // stays in the text. False with the reason for text that is no iCalendar or a calendar
  // cut off before its end. An event whose bytes and zones are those of the last read is not
  // read again: its series is taken from Items when Out is resolved (Resolve).
  bool Parse(const std::string& Text, TCalendarRead& Out, std::string& Why) const {
    Out = TCalendarRead();
    Out.Zones = TIcal(icalcomponent_new_vcalendar());
    if (Text.find_first_not_of(" \t\r\n") == std::string::npos) return true;
    if (Text.find('\0') != std::string::npos) {
      Why = "not an iCalendar file";
      return false;
    }
    TIcsScan scan = ScanIcs(Text);
    for (const TIcsComponent& t : scan.Tops) {
      if (t.Name != "VCALENDAR") continue;
      if (!t.Closed) {
        Why = "a calendar ends before its END:VCALENDAR line";
        return false;
      }
      Out.Append = t.EndLine;
      Out.Eol = IcsLineBreak(std::string_view(Text).substr(t.Begin));
    }
    // Without a calendar, bare components of one (libical's and other tools' fragments) read
    // as if in one; a file with neither is no iCalendar.
    static const std::set<std::string> bare = {"VEVENT", "VTODO", "VJOURNAL", "VFREEBUSY", "VTIMEZONE"};
    if (Out.Append == std::string::npos) {
      if (std::none_of(scan.Children.begin(), scan.Children.end(),
                       [](const TIcsComponent& c) { return bare.count(c.Name) > 0; })) {
        Why = "not an iCalendar file";
        return false;
      }
      Out.Eol = IcsLineBreak(Text);
    }
    auto textOf = [&](const TIcsComponent& C) {
      return std::string_view(Text).substr(C.Begin, C.End - C.Begin);
    };
    std::string zonesText = std::getenv("TZ") ? std::getenv("TZ") : "";
    for (const TIcsComponent& c : scan.Children) {
      if (c.Name != "VTIMEZONE" || !c.Closed || c.Depth > MaxDepth) continue;
      zonesText += textOf(c);
      TIcal z(icalparser_parse_string(std::string(textOf(c)).c_str()));
      if (!z.C || icalcomponent_isa(z.C) != ICAL_VTIMEZONE_COMPONENT) continue;
      icalproperty* tzid = icalcomponent_get_first_property(z.C, ICAL_TZID_PROPERTY);
      const char* name = tzid ? icalproperty_get_tzid(tzid) : nullptr;
      if (!name || icalcomponent_get_timezone(Out.Zones.C, name)) continue;
      icalcomponent_add_component(Out.Zones.C, std::exchange(z.C, nullptr));
    }
    Out.ZonesKey = IcsHash(zonesText);
    if (!ZonesExpandable(Out.Zones.C, Why)) return false;
    // An event whose bytes are those of one the last read found (in the same zones) is taken
    // from it. The last read's events are followed in order, a window ahead: a save changes a
    // few events, another program seldom more; past the window an event is read anew.
    constexpr std::size_t Window = 64;
    const bool reuse = Loaded && Read.ZonesKey == Out.ZonesKey;
    const std::vector<TEventRead>& old = Read.Events;
    std::size_t next = 0;  // the last read's event after the last one taken
    Out.Events.reserve(std::count_if(scan.Children.begin(), scan.Children.end(),
                                     [](const TIcsComponent& c) { return c.Name == "VEVENT"; }));
    for (const TIcsComponent& c : scan.Children) {
      if (c.Name != "VEVENT") continue;
      std::string_view text = textOf(c);
      const TEventRead* same = nullptr;
      for (std::size_t k = next; reuse && k < old.size() && k < next + Window; ++k)
        if (old[k].End - old[k].Begin == text.size() &&
            std::memcmp(Disk.Text.data() + old[k].Begin, text.data(), text.size()) == 0) {
          same = &old[k];
          next = k + 1;
          break;
        }
      TEventRead& ev = Out.Events.emplace_back();
      if (same) {
        ev.Hash = same->Hash;
        ev.Uid = same->Uid;
        ev.HasUid = same->HasUid;
        ev.Readable = same->Readable;
        ev.IsOverride = same->IsOverride;
        if (same->Override) ev.Override = std::make_unique<TOverride>(*same->Override);
        if (same->Item >= 0) ev.Taken = same->Item;
        else if (same->Series) ev.Series = std::make_unique<TAppointmentData>(*same->Series);
      } else if (c.Closed && c.Depth <= MaxDepth) {
        ReadEventText(text, Out.Zones.C, ev);
        if (!ev.HasUid) ev.Hash = IcsHash(text);
      }
      ev.Begin = c.Begin;
      ev.End = c.End;
    }
    // Series: the first of each UID shows; an event without UID shows under its identity.
    std::unordered_set<std::string_view> seen;       // the UIDs shown
    std::unordered_map<std::uint64_t, int> unnamed;  // text hash, events without UID so far
    seen.reserve(Out.Events.size());
    for (TEventRead& e : Out.Events) {
      if (!e.Readable || e.IsOverride) continue;
      if (!e.HasUid) e.Uid = IdentityOf(e.Hash, ++unnamed[e.Hash]);
      if (seen.insert(e.Uid).second) {
        e.Item = static_cast<int>(Out.Shown++);
      } else if (e.Taken >= 0) {
        // Shown by the last read, not now: it keeps its fields itself.
        e.Series = std::make_unique<TAppointmentData>(Items[static_cast<std::size_t>(e.Taken)]);
        e.Series->Overrides.clear();
        e.Taken = -1;
      }
    }
    return true;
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
  bool wasLoaded = cal->Loaded;
  std::vector<TAppointmentData> old;
  if (!cal->Refresh(old)) return;
  ++Folder->Version;
  if (!Notify || !wasLoaded) return;
  std::unordered_map<std::string, const TAppointmentData*> before;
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

void TStoreSet::Update(TFolder* Folder, const std::function<TCalendarChange(const TCalendarFile&)>& Edit) {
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
  Update(Folder, [&](const TCalendarFile& File) {
    TCalendarChange change;
    change.Uid = uid;
    change.Saved = &Data;
    if (Data.Uid.empty()) {
      const std::string& eol = File.Read.Eol;
      TIcsComponentText ev("BEGIN:VEVENT" + eol + "UID:" + EscapeIcsText(uid) + eol + "END:VEVENT" + eol);
      WriteEvent(ev, Data, nullptr, File.Read.Zones.C);
      change.Edits.push_back(File.AppendEdit(ev.Text()));
      return change;
    }
    const TEventRead* e = File.FindSeries(uid);
    if (!e) Fail(OL_E_NOTFOUND, "The appointment was not found; it may have been deleted");
    TIcsComponentText ev(std::string_view(File.Disk.Text).substr(e->Begin, e->End - e->Begin));
    // An event read without UID gets the identity it was shown with.
    if (!e->HasUid) ev.Prepend("UID:" + EscapeIcsText(uid));
    WriteEvent(ev, Data, &File.Items[static_cast<std::size_t>(e->Item)], File.Read.Zones.C);
    change.Edits.push_back({e->Begin, e->End, ev.Text()});
    return change;
  });
  Fire(Folder, Data.Uid.empty() ? TChangeKind::Added : TChangeKind::Changed, uid);
  return uid;
}

void TStoreSet::DeleteItem(TFolder* Folder, const std::string& Uid) {
  if (!Folder->Calendar) Fail(OL_E_NOTFOUND, "The appointment was not found");
  Update(Folder, [&](const TCalendarFile& File) {
    if (Uid.empty() || !File.FindSeries(Uid))
      Fail(OL_E_NOTFOUND, "The appointment was not found; it may have been deleted");
    // The series and every override of its occurrences are cut out.
    TCalendarChange change;
    change.Uid = Uid;
    change.Kept = false;
    for (const TEventRead& e : File.Read.Events)
      if (e.Uid == Uid) change.Edits.push_back({e.Begin, e.End, ""});
    return change;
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

// A RECURRENCE-ID or EXDATE line (Name) of an occurrence's original start in its series' form.
std::string SeriesLine(const char* Name, TDateTime Local, const TAppointmentData& Series, icalcomponent* Zones) {
  std::string tzid;
  icaltimetype t = SeriesForm(Local, Series, Zones, tzid);
  std::string head = std::string(Name) + (t.is_date ? ";VALUE=DATE" : "") + (tzid.empty() ? "" : ";TZID=" + TzidParam(tzid));
  return head + ":" + IcalValue(t, !t.is_date && icaltime_is_utc(t));
}

// The overrides in File of the occurrence of Series that first started at RecurrenceId, in
// file order (the last one stands).
std::vector<const TEventRead*> OverridesOf(const TCalendarFile& File, const TAppointmentData& Series,
                                           TDateTime RecurrenceId) {
  std::vector<const TEventRead*> found;
  for (const TEventRead& e : File.Read.Events) {
    if (!e.Readable || !e.IsOverride || e.Uid != Series.Uid) continue;
    TDateTime at = e.Override->RecurrenceId;
    if (Series.AllDayEvent ? DateOf(at) == DateOf(RecurrenceId) : std::fabs(at - RecurrenceId) < OneSecond / 2)
      found.push_back(&e);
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
  Update(Folder, [&](const TCalendarFile& File) {
    const TEventRead* series = File.FindSeries(Data.Uid);
    if (!series) Fail(OL_E_NOTFOUND, "The appointment was not found; it may have been deleted");
    const TAppointmentData& s = File.Items[static_cast<std::size_t>(series->Item)];
    std::vector<const TEventRead*> overrides = OverridesOf(File, s, Data.RecurrenceId);
    TAppointmentData own = Data;
    own.TimeZone = s.TimeZone;
    TCalendarChange change;
    change.Uid = Data.Uid;
    if (!overrides.empty()) {
      // The override that stands takes the fields that changed.
      const TEventRead* o = overrides.back();
      const TOverride& was = *o->Override;
      TAppointmentData old = own;
      TakeOverrideFields(was, old);
      TIcsComponentText ev(std::string_view(File.Disk.Text).substr(o->Begin, o->End - o->Begin));
      WriteEvent(ev, own, &old, File.Read.Zones.C);
      change.Edits.push_back({o->Begin, o->End, ev.Text()});
      return change;
    }
    // A new override, right after its series.
    std::string_view seriesText = std::string_view(File.Disk.Text).substr(series->Begin, series->End - series->Begin);
    const std::string eol = IcsLineBreak(seriesText);
    TIcsComponentText ev("BEGIN:VEVENT" + eol + "UID:" + EscapeIcsText(Data.Uid) + eol +
                         SeriesLine("RECURRENCE-ID", Data.RecurrenceId, s, File.Read.Zones.C) + eol + "END:VEVENT" + eol);
    WriteEvent(ev, own, nullptr, File.Read.Zones.C);
    change.Edits.push_back({series->End, series->End, ev.Text()});
    return change;
  });
  Fire(Folder, TChangeKind::Changed, Data.Uid);
}

void TStoreSet::DeleteOccurrence(TFolder* Folder, const TAppointmentData& Data) {
  GV_ASSERT(Data.Occurrence && !Data.Uid.empty());
  if (!Folder->Calendar) Fail(OL_E_NOTFOUND, "The appointment was not found");
  Update(Folder, [&](const TCalendarFile& File) {
    const TEventRead* series = File.FindSeries(Data.Uid);
    if (!series) Fail(OL_E_NOTFOUND, "The appointment was not found; it may have been deleted");
    const TAppointmentData& s = File.Items[static_cast<std::size_t>(series->Item)];
    // An EXDATE more in the series; the occurrence's overrides go.
    TIcsComponentText ev(std::string_view(File.Disk.Text).substr(series->Begin, series->End - series->Begin));
    ev.Add("EXDATE", SeriesLine("EXDATE", Data.RecurrenceId, s, File.Read.Zones.C));
    TCalendarChange change;
    change.Uid = Data.Uid;
    change.Edits.push_back({series->Begin, series->End, ev.Text()});
    for (const TEventRead* o : OverridesOf(File, s, Data.RecurrenceId)) change.Edits.push_back({o->Begin, o->End, ""});
    return change;
  });
  Fire(Folder, TChangeKind::Changed, Data.Uid);
}

std::vector<TAppointmentData> TStoreSet::Expand(TFolder* Folder, const TAppointmentData& Series,
                                                TDateTime Low, TDateTime High) {
  InitLibical();
  TCalendarFile* cal = Folder->Calendar.get();
  GV_ASSERT(cal && cal->Loaded);
  return ExpandSeries(Series, ZoneOf(Series.TimeZone, cal->Read.Zones.C), Low, High, cal->CountedEnds);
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
