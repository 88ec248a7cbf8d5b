// An Outlook source over the in-process server on a temporary store, a second client of the
// same store, a proxy in front of the server that logs the source's calls and makes chosen
// ones fail, give nothing or give an object that is not an appointment, and edits of a
// calendar's file as another program makes them.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GVOutSrc.h"
#include "GVTestBase.h"
#include "outlook/OutlookServer.h"

namespace gvtest {

// The store's default calendar folder and a folder below it.
inline constexpr const char* Calendar = "Personal Folders\\Calendar";
inline constexpr const char* Team = "Personal Folders\\Calendar\\Team";

// 4 March 2024 (the test clock's day) plus some hours.
inline vcl::TDateTime Day(double Hours = 0, int Days = 0) { return vcl::EncodeDate(2024, 3, 4) + Days + Hours / 24.0; }

// The whole text of a file.
inline std::string FileText(const std::string& File) {
  std::stringstream text;
  text << std::ifstream(File, std::ios::binary).rdbuf();
  return text.str();
}

// Another program's edit of a calendar file: Edit gets the text and returns the new one.
template <class F> void EditFile(const std::string& File, F Edit) {
  const std::string text = Edit(FileText(File));
  std::ofstream(File, std::ios::binary | std::ios::trunc) << text;
}

// The text with Event put before the calendar's end.
inline std::string WithEvent(std::string Text, const std::string& Event) {
  const std::size_t end = Text.rfind("END:VCALENDAR");
  return Text.insert(end == std::string::npos ? Text.size() : end, Event);
}

// What the proxy does to the Nth call (from the rule's making) of a member.
enum TFaultKind { fkFail, fkEmpty, fkNotAppointment };

struct TFaultRule {
  std::string Member;
  int Nth = 1;  // 0: every call
  TFaultKind Kind = fkFail;
  vcl::HRESULT Code = vcl::E_FAIL;
  int Seen = 0;
};

// Shared by every proxy of one application object.
struct TOutlookLog {
  std::vector<std::string> Calls;                  // member names, in call order
  std::vector<std::vector<vcl::TOleVariant>> Args;  // their arguments
  std::vector<TFaultRule> Rules;
  // The proxies alive, by the member that gave their object ("" for the application).
  std::map<std::string, int> Alive;

  int Count(const std::string& Member) const;
  // The arguments of the calls of Member, in order.
  std::vector<std::vector<vcl::TOleVariant>> ArgsOf(const std::string& Member) const;
  void Fail(const std::string& Member, int Nth = 1, vcl::HRESULT Code = vcl::E_FAIL) {
    Rules.push_back({Member, Nth, fkFail, Code, 0});
  }
  void Give(const std::string& Member, int Nth, TFaultKind Kind) { Rules.push_back({Member, Nth, Kind, vcl::S_OK, 0}); }
};

class OutlookSourceTest : public TGVTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Puts the logging proxy in front of the server for every application object made from now on.
  void UseProxy();
  // A logged-on namespace of the same store (another program using Outlook).
  vcl::TComPtr<vcl::IDispatch> Client();
  // The client's folder by path ("Personal Folders\\Calendar").
  vcl::TComPtr<vcl::IDispatch> ClientFolder(const std::string& Path = Calendar);
  // Saves an appointment through the client; returns it.
  vcl::TComPtr<vcl::IDispatch> AddAppointment(const std::string& Subject, vcl::TDateTime Start, vcl::TDateTime End,
                                             const std::string& Path = Calendar, int Busy = 2);
  // The client's appointments of a folder whose subject is Subject.
  std::vector<vcl::TComPtr<vcl::IDispatch>> Appointments(const std::string& Subject,
                                                         const std::string& Path = Calendar);
  // Lets the message loop deliver what is pending (the item events).
  void Deliver();
  // Adds a calendar to Source.
  TGVOutlookCalendar* AddCalendar(const std::string& Path, const std::string& Resource = "");
  // The titles of Source's items, in item order.
  std::vector<std::string> Titles() const;

  std::string StoreDir;
  std::shared_ptr<TOutlookLog> Log = std::make_shared<TOutlookLog>();
  TGVOutlookSource* Source = nullptr;

private:
  vcl::TComPtr<vcl::IDispatch> FClient;
  std::vector<vcl::TComPtr<vcl::IDispatch>> FRealApps;
};

}  // namespace gvtest
