// Internal: the stores of one store folder, in memory and on disk.
//
// On disk, StoreDir holds a directory per store. Each store directory holds its manifest
// ("store.txt": the store's name, identifier and default flag, and one line per folder with its
// entry identifier, item type, default-folder kind, calendar file and path) and one iCalendar
// file per calendar folder, which other calendar programs open and write too. Every write goes
// through a temporary file and a rename. A save into a calendar file holds an advisory flock
// on it from its read to its rename (waiting a few seconds at most for another program's; see
// StoreFiles.h), renames only over the file it read, and replaces the file a symbolic link
// points to rather than the link. A file that cannot be read (only a missing one is an empty
// calendar) refuses saves until it can.
//
// Other programs' files. A save replaces only the text of the events it changes (a new one
// goes before the file's last END:VCALENDAR, a new override after its series, a deleted one is
// cut out); every other byte stays, and within an event only the lines of the fields that
// changed are written. Reading takes every VEVENT of every VCALENDAR of the file (a stream),
// and bare VEVENTs outside one, that can be read; one that cannot be shown is left out and
// kept. An event without UID shows under an identity made from its text, which a save writes
// as its UID.
//
// Times. Appointments keep the local times their clients pass, as floating iCalendar times
// (no TZID, no UTC marker), to the second; all-day appointments are written as dates. Times that
// another program wrote in UTC or with a TZID are converted to the process's local time (the
// file's VTIMEZONE or libical's zone tables); a save leaves a time that did not change as it was
// written, and writes a changed one in the form and zone it was read in.
//
// Lifetime. Stores and folders are only ever added while a TStoreSet lives (a rescan merges
// what it finds by identifier), so pointers to them stay valid as long as the set does.
// Appointments are looked up by UID at every use, since any write may remove one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/DateUtils.h"

typedef struct icalcomponent_impl icalcomponent;

namespace gvoutlook {

// One occurrence of a series that another program moved or changed: a VEVENT with the
// series' UID and a RECURRENCE-ID, with its own fields (read only).
struct TOverride {
  vcl::TDateTime RecurrenceId = 0;  // the occurrence it stands for, in local time
  bool Cancelled = false;           // STATUS:CANCELLED: the occurrence is left out
  std::string Subject;
  vcl::TDateTime Start = 0;
  vcl::TDateTime End = 0;
  bool AllDayEvent = false;
  int BusyStatus = 2;
  int Sensitivity = 0;
  bool ReminderSet = false;

  bool operator==(const TOverride&) const = default;
};

// The fields of one appointment (a recurring series, or one occurrence of it).
struct TAppointmentData {
  std::string Uid;  // empty until first saved; for an event the file gives none, its identity
  std::string Subject;
  vcl::TDateTime Start = 0;
  vcl::TDateTime End = 0;
  bool AllDayEvent = false;
  int BusyStatus = 2;   // 0 free, 1 tentative, 2 busy, 3 out of office
  int Sensitivity = 0;  // 0 normal, 1 personal, 2 private, 3 confidential
  bool ReminderSet = false;
  std::string RRule;                    // the recurrence rule's text; empty for a single appointment
  std::vector<std::string> MoreRRules;  // the rules after the first (read only)
  std::vector<vcl::TDateTime> RDates;   // occurrences besides the rules' (read only)
  std::vector<vcl::TDateTime> ExDates;  // occurrences the series leaves out (read only)
  std::vector<vcl::TDateTime> ExDays;   // days the series leaves out, in its zone (read only)
  std::vector<TOverride> Overrides;     // occurrences moved or changed (read only)
  bool SeriesMissing = false;           // only overrides, of a series the file lacks
  // One occurrence of a series (from Expand): RecurrenceId is its original start.
  bool Occurrence = false;
  vcl::TDateTime RecurrenceId = 0;
  // How the file gives the start: "" a floating local time (what the server writes), "UTC",
  // or the TZID of a zone. Start and End are local times whatever it is; a save writes them
  // back in the same form, and a series recurs in that zone's wall time.
  std::string TimeZone;

  bool operator==(const TAppointmentData&) const = default;
};

// Gives A the fields that the override O sets for its occurrence (subject, times, all-day,
// busy status, sensitivity, reminder); everything else of A stays.
void TakeOverrideFields(const TOverride& O, TAppointmentData& A);

class TStore;
class TCalendarFile;
struct TCalendarChange;

class TFolder {
public:
  std::string Name;
  int ItemType = 0;     // 0..7
  int DefaultKind = 0;  // the GetDefaultFolder kind it answers (0 for none)
  std::string EntryID;
  std::string Path;  // names below the store, joined by "\" ("" for the store's top folder)
  TStore* Store = nullptr;
  TFolder* Parent = nullptr;  // nullptr for the store's top folder
  std::vector<TFolder*> Children;
  std::unique_ptr<TCalendarFile> Calendar;  // calendar folders only
  unsigned Version = 0;                     // counts the changes to the folder's items

  TFolder();
  ~TFolder();
  // The file's full path; "" for a folder that is not a calendar.
  std::string CalendarPath() const;
};

class TStore {
public:
  std::string Name;
  std::string StoreID;
  bool IsDefault = false;
  std::string Dir;                                // the store's directory
  std::vector<std::unique_ptr<TFolder>> Folders;  // [0] is the top folder

  TFolder* Top() const { return Folders.front().get(); }
};

enum class TChangeKind { Added, Changed, Removed };
// A change to a calendar folder's items: the folder, what happened and the item's UID.
using TChangeEvent = std::function<void(TFolder* Folder, TChangeKind Kind, const std::string& Uid)>;

class TStoreSet {
public:
  explicit TStoreSet(std::string StoreDir);
  ~TStoreSet();
  TStoreSet(const TStoreSet&) = delete;
  TStoreSet& operator=(const TStoreSet&) = delete;

  const std::string& StoreDir() const { return FStoreDir; }

  // Reads the manifests again and adds what is new (stores, folders, their calendars). Raises
  // EOleSysError OL_E_CORRUPTDATA naming the file for a manifest that cannot be read.
  void Rescan();
  // Reads every calendar file again, firing no events (nobody was watching).
  void ReloadAll();

  // The stores, ordered by name (ASCII case folded).
  const std::vector<TStore*>& Stores() const { return FOrder; }
  // The default store, or nullptr.
  TStore* DefaultStore() const;
  TStore* FindStore(const std::string& StoreID) const;
  TFolder* FindFolder(const std::string& EntryID) const;

  // The appointments of a calendar folder (series, not occurrences), in file order. Raises
  // OL_E_CORRUPTDATA naming the file when the file cannot be read (it holds neither a calendar
  // nor a bare component of one, or a calendar in it is cut off); events that cannot be shown
  // are left out.
  const std::vector<TAppointmentData>& Items(TFolder* Folder);
  // The appointments of Items(Folder) that end at or after Low and start at or before High by
  // their own times, and with Series every recurring series too whose occurrences may fall in
  // that window (see SeriesSpan), in file order; found through an index by time kept until the
  // folder's items change. Raises as Items.
  std::vector<const TAppointmentData*> ItemsNear(TFolder* Folder, vcl::TDateTime Low, vcl::TDateTime High,
                                                 bool Series);
  // The appointment of Uid; nullptr when the folder has none.
  const TAppointmentData* FindItem(TFolder* Folder, const std::string& Uid);
  // Stores Data (a new appointment when Data.Uid is empty) and returns its UID. The file is
  // read again first, so what another program wrote meanwhile is kept. Raises OL_E_NOTFOUND
  // for a UID the folder no longer has, OL_E_CORRUPTDATA when the file cannot be read or the
  // changed event would not read back with Data's fields (the file is then left untouched),
  // EFCreateError when it cannot be written or another program holds its lock for more than a
  // few seconds.
  std::string SaveItem(TFolder* Folder, const TAppointmentData& Data);
  // Removes the appointment; raises OL_E_NOTFOUND when it is gone, else as SaveItem.
  void DeleteItem(TFolder* Folder, const std::string& Uid);
  // The occurrence of the series Uid whose original start is RecurrenceId, as Expand gives
  // it; false when the folder has no such series or the series no such occurrence.
  bool FindOccurrence(TFolder* Folder, const std::string& Uid, vcl::TDateTime RecurrenceId,
                      TAppointmentData& Out);
  // Stores Data, an occurrence (Data.Occurrence), as an override of its series: a VEVENT
  // with the series' UID, a RECURRENCE-ID of the occurrence's original start in the series'
  // form and Data's own fields (an override of it already in the file takes them). The
  // series and its other occurrences stay as they were. Raises as SaveItem.
  void SaveOccurrence(TFolder* Folder, const TAppointmentData& Data);
  // Leaves the occurrence Data out of its series: an EXDATE of its original start, and any
  // override of it goes. Raises OL_E_NOTFOUND when the series is not in the file, else as
  // SaveItem.
  void DeleteOccurrence(TFolder* Folder, const TAppointmentData& Data);

  // Occurrences of a series of Folder that overlap [Low, High], by start, each with the
  // series' UID, at most MaxOccurrences of them; an occurrence another program moved or
  // changed shows with its own fields, where it was moved to. The series recurs in its zone
  // (the file's VTIMEZONE of its TZID first). Rules libical cannot read give the series itself.
  // A COUNT rule whose occurrences cannot be counted up to the window in bounded time raises
  // OL_E_NOSUPPORT naming the appointment (what one expansion counts, the folder keeps).
  std::vector<TAppointmentData> Expand(TFolder* Folder, const TAppointmentData& Series, vcl::TDateTime Low,
                                       vcl::TDateTime High);
  static constexpr int MaxOccurrences = 10000;

  // Takes what the change watch saw since the last call and reads the changed files again,
  // firing OnChange for each item added, changed or removed. Also fires for SaveItem and
  // DeleteItem. Cheap when nothing changed.
  void Poll();
  TChangeEvent OnChange;

  // The disk side of CreateStore and CreateFolder (see OutlookServer.h).
  static void CreateStoreFiles(const std::string& StoreDir, const std::string& StoreName, bool IsDefault);
  static void CreateFolderFiles(const std::string& StoreDir, const std::string& FolderPath, int ItemType);
  static std::string CalendarFileOf(const std::string& StoreDir, const std::string& FolderPath);

private:
  // Changes the text of the calendar file of Folder under its lock (see TCalendarFile::Update).
  void Update(TFolder* Folder, const std::function<TCalendarChange(const TCalendarFile&)>& Edit);
  void Watch(const std::string& Dir);
  // Watches the folder of the file a linked calendar points to. Returns true when the calendar
  // points somewhere else than at the last look (to a file, to nothing, or no longer a link).
  bool WatchLinkTarget(TFolder* Folder);
  void ReadCalendar(TFolder* Folder, bool Notify);
  void Fire(TFolder* Folder, TChangeKind Kind, const std::string& Uid);

  std::string FStoreDir;
  std::vector<std::unique_ptr<TStore>> FStores;
  std::vector<TStore*> FOrder;
  int FWatch = -1;                                    // the inotify descriptor, -1 when it could not be made
  std::vector<std::pair<int, std::string>> FWatched;  // watch descriptor, directory
  std::vector<std::pair<TFolder*, std::string>> FLinkTargets;  // a linked calendar, the file it points to
};

}  // namespace gvoutlook
