// A store folder in a temporary directory with one default store, the server registered for
// it, and shortcuts for the late-bound calls the tests make.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GVOutEvents.h"
#include "GVTestBase.h"
#include "outlook/OutlookCodes.h"
#include "outlook/OutlookServer.h"
#include "rtl/DateUtils.h"

namespace gvtest {

// Items restricted to those that end after From and start before To, occurrences of series
// included, sorted by start.
vcl::TComPtr<vcl::IDispatch> InWindow(vcl::IDispatch* Items, vcl::TDateTime From, vcl::TDateTime To);

class OutlookTest : public TGVTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // A new application object's MAPI namespace, logged on with the right profile and password.
  vcl::TComPtr<vcl::IDispatch> LogOn();
  // The default calendar of a namespace, and its items.
  vcl::TComPtr<vcl::IDispatch> Calendar(vcl::IDispatch* NS);
  vcl::TComPtr<vcl::IDispatch> Items(vcl::IDispatch* Folder);
  // Adds and saves an appointment; returns it.
  vcl::TComPtr<vcl::IDispatch> AddSaved(vcl::IDispatch* Folder, const std::string& Subject,
                                        vcl::TDateTime Start, vcl::TDateTime End);
  // The subjects of a collection's items, in its order.
  static std::vector<std::string> Subjects(vcl::IDispatch* Items);

  static vcl::TComPtr<vcl::IDispatch> Obj(vcl::IDispatch* On, const std::string& Name,
                                          const std::vector<vcl::TOleVariant>& Args = {}) {
    return vcl::DispCall(On, Name, Args).AsDispatch();
  }
  // The code an action raised as EOleSysError; S_OK when it raised nothing. The message goes
  // to *Message when given.
  static vcl::HRESULT CodeOf(const std::function<void()>& Action, std::string* Message = nullptr);

  // A sink on a collection that logs "add <subject>", "change <subject>" and "remove".
  TGVOulookItemsEvents* Listen(vcl::IDispatch* Items, std::vector<std::string>& Log);

  // A local date and time.
  static vcl::TDateTime At(vcl::Word Y, vcl::Word M, vcl::Word D, vcl::Word H = 0, vcl::Word N = 0) {
    return vcl::EncodeDateTime(Y, M, D, H, N, 0, 0);
  }
  // Lets the server's change watch see what another program did to the files.
  static void Poll();

  static std::string ReadFile(const std::string& Path);
  static void WriteFile(const std::string& Path, const std::string& Text);

  std::string Dir;
  gvoutlook::TOutlookServerSettings Settings;
  const std::string Store = "Personal Folders";
};

}  // namespace gvtest
