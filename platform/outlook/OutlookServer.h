// An in-process automation server that speaks the Outlook interfaces the package calls
// (GVOutlook.h) over a store folder of iCalendar files, registered only when a program asks.
#pragma once

#include <string>

namespace gvoutlook {
struct TOutlookServerSettings {
  std::string StoreDir;   // the folder that holds the stores
  std::string Profile;    // the profile Logon accepts
  std::string Password;   // the password Logon accepts (a setting, never logged or shown)
};
// Registers the in-process server for CLASS_OutlookApplication (GVOutlook.h) with the platform's
// class registry, replacing an earlier registration; CreateOleObject(CLASS_OutlookApplication)
// then gives a new _Application on the store folder. Several application objects on one folder
// share one in-memory store, so a second client sees the first one's changes and its item events.
void RegisterOutlookServer(const TOutlookServerSettings& Settings);
void UnregisterOutlookServer();
// Store fixtures on disk, for tests and examples. CreateStore makes a store (a top-level folder)
// with the default folders: "Inbox" (6), "Outbox" (4), "Sent Items" (5), "Deleted Items" (3),
// "Drafts" (16), "Calendar" (9), "Contacts", "Tasks", "Notes", "Journal" (their item types),
// GetDefaultFolder answering for the default store. CreateFolder adds a folder by a "\"-separated
// path of names from the store down ("Personal Folders\Calendar\Team") with an item type 0..7.
// Both raise a clear Exception on failure.
void CreateStore(const std::string& StoreDir, const std::string& StoreName, bool IsDefault);
void CreateFolder(const std::string& StoreDir, const std::string& FolderPath, int ItemType);
// The .ics file of a calendar folder (so a test can edit it as another program would).
std::string CalendarFile(const std::string& StoreDir, const std::string& FolderPath);
}
