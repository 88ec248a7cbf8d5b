// The calendar file's lock and the files in a calendar's place: another program holding the
// lock, or saving under it all the time; a save that fails; a FIFO where the file should be; a
// link to a file in another folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "LockingWriter.h"
#include "OutlookFixture.h"
#include "controls/Host.h"

using namespace vcl;
using namespace gvoutlook;

namespace gvtest {
namespace {

namespace fs = std::filesystem;

// Runs Rescue on a thread of its own when the test has not ended it after Seconds: a test
// whose step would hang for good goes on (and fails, Fired being true).
class TWatchdog {
public:
  TWatchdog(int Seconds, std::function<void()> Rescue)
      : FThread([this, Seconds, Rescue = std::move(Rescue)] {
          std::unique_lock<std::mutex> lock(FMutex);
          if (!FDone.wait_for(lock, std::chrono::seconds(Seconds), [this] { return FEnded; })) {
            FFired = true;
            Rescue();
          }
        }) {}
  ~TWatchdog() { End(); }
  // Stops the watch; true when the rescue had to run.
  bool End() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FEnded = true;
    }
    FDone.notify_all();
    if (FThread.joinable()) FThread.join();
    return FFired;
  }

private:
  std::mutex FMutex;
  std::condition_variable FDone;
  bool FEnded = false;
  bool FFired = false;
  std::thread FThread;
};

// A save waits a few seconds at most for a lock another program holds, then fails saying so;
// the file stays as it was. A save after the lock is let go goes through.
TEST_F(OutlookTest, ASaveWaitsABoundedTimeForAnotherProgramsLock) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> a = AddSaved(calendar.Get(), "Mine", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
  const std::string before = ReadFile(file);
  int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  TWatchdog watchdog(20, [&] { flock(held, LOCK_UN); });
  DispPut(a.Get(), "Subject", "Changed");
  std::string msg;
  EXPECT_NE(CodeOf([&] { DispCall(a.Get(), "Save"); }, &msg), S_OK);
  EXPECT_FALSE(watchdog.End()) << "the save waited for the lock for good";
  EXPECT_NE(msg.find("nother program holds the calendar"), std::string::npos) << msg;
  EXPECT_NE(msg.find(file), std::string::npos) << msg;
  EXPECT_EQ(ReadFile(file), before);
  close(held);
  DispCall(a.Get(), "Save");
  EXPECT_NE(ReadFile(file).find("SUMMARY:Changed"), std::string::npos);
}

// A save that fails leaves no calendar file where there was none.
TEST_F(OutlookTest, AFailedSaveCreatesNoCalendarFile) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> a = AddSaved(calendar.Get(), "Gone", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
  fs::remove(file);
  Poll();
  struct Case {
    const char* Name;
    std::function<void()> Action;
  };
  const Case cases[] = {
      {"save", [&] { DispCall(a.Get(), "Save"); }},
      {"delete", [&] { DispCall(a.Get(), "Delete"); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf(c.Action), OL_E_NOTFOUND) << c.Name;
    EXPECT_FALSE(fs::exists(file)) << c.Name;
  }
  // A new appointment makes the file.
  AddSaved(calendar.Get(), "New", At(2024, 3, 5, 8), At(2024, 3, 5, 9));
  EXPECT_EQ(Subjects(Items(Calendar(LogOn().Get()).Get()).Get()), (std::vector<std::string>{"New"}));
}

// A FIFO in the calendar file's place is an error naming it, at log-on and at a save; neither
// waits for a program to write into it.
TEST_F(OutlookTest, ACalendarThatIsAFifoIsAnErrorNamingIt) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  fs::remove(file);
  ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
  // A reader blocked in open goes on once a writer comes and goes.
  TWatchdog watchdog(10, [&] {
    for (int i = 0; i < 100; ++i) {
      int fd = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
      usleep(100000);
    }
  });
  std::string msg;
  TComPtr<IDispatch> calendar;
  EXPECT_EQ(CodeOf([&] { calendar = Calendar(LogOn().Get()); }), S_OK);
  EXPECT_EQ(CodeOf([&] { Items(calendar.Get()); }, &msg), OL_E_CORRUPTDATA);
  EXPECT_NE(msg.find(file), std::string::npos) << msg;
  msg.clear();
  EXPECT_NE(CodeOf([&] { AddSaved(calendar.Get(), "New", At(2024, 3, 5, 8), At(2024, 3, 5, 9)); }, &msg),
            S_OK);
  EXPECT_NE(msg.find(file), std::string::npos) << msg;
  EXPECT_FALSE(watchdog.End()) << "a read or save waited for a writer of the FIFO";
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Another program that saves 34 times a second under the lock, each save holding it for most
// of its thirtieth of a second, refuses none of the server's saves, and neither side loses one.
TEST_F(OutlookTest, AProgramSavingUnderTheLockAllTheTimeRefusesNoSave) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  // Its new file goes beside the calendar file, as the README tells.
  std::string temp = (fs::path(file).parent_path() / ".child.tmp").string();
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TLockingWriterProcess writer(file, temp, 27000, 0);
  constexpr int Saves = 20;
  int refused = 0;
  std::string why;
  for (int i = 0; i < Saves; ++i)
    if (CodeOf(
            [&] {
              AddSaved(calendar.Get(), "server " + std::to_string(i), At(2024, 3, 4, 8), At(2024, 3, 4, 9));
            },
            &why) != S_OK)
      ++refused;
  const int theirs = writer.Stop();
  EXPECT_EQ(refused, 0) << why;
  EXPECT_GT(theirs, 0);
  Poll();
  EXPECT_EQ(DispGet(Items(calendar.Get()).Get(), "Count").AsInteger(), Saves - refused + theirs);
}

// A calendar file that is a link to a file in another folder: what another program writes
// there shows without a save or a reload, with its events, also after the link is pointed
// elsewhere.
TEST_F(OutlookTest, AnotherProgramsEditsOfALinkedCalendarShow) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  fs::create_directory(Dir + "/shared");
  fs::create_directory(Dir + "/other");
  const std::string first = Dir + "/shared/team.ics", second = Dir + "/other/team.ics";
  const std::string empty =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Another program//EN\r\nEND:VCALENDAR\r\n";
  auto withEvent = [&](const std::string& Uid) {
    return empty.substr(0, empty.rfind("END:VCALENDAR")) + "BEGIN:VEVENT\r\nUID:" + Uid +
           "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + Uid +
           "\r\nDTSTART:20240304T090000\r\nDTEND:20240304T100000\r\nEND:VEVENT\r\n" +
           empty.substr(empty.rfind("END:VCALENDAR"));
  };
  WriteFile(first, empty);
  WriteFile(second, withEvent("elsewhere"));
  fs::remove(file);
  fs::create_symlink(first, file);
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> items = Items(Calendar(ns.Get()).Get());
  std::vector<std::string> log;
  Listen(items.Get(), log);
  EXPECT_EQ(DispGet(items.Get(), "Count").AsInteger(), 0);
  struct Step {
    const char* Name;
    std::function<void()> Edit;
    std::vector<std::string> Log, Subjects;
  };
  const Step steps[] = {
      {"written in place", [&] { WriteFile(first, withEvent("in place")); }, {"add in place"}, {"in place"}},
      {"renamed over",
       [&] {
         WriteFile(Dir + "/shared/.new", withEvent("renamed"));
         fs::rename(Dir + "/shared/.new", first);
       },
       {"add renamed", "remove"},
       {"renamed"}},
      {"the link pointed elsewhere",
       [&] {
         fs::remove(file);
         fs::create_symlink(second, file);
       },
       {"add elsewhere", "remove"},
       {"elsewhere"}},
      {"written where it points now",
       [&] { WriteFile(second, withEvent("again")); },
       {"add again", "remove"},
       {"again"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    log.clear();
    s.Edit();
    Poll();
    EXPECT_EQ(log, s.Log);
    EXPECT_EQ(Subjects(items.Get()), s.Subjects);
  }
}

}  // namespace
}  // namespace gvtest
