// Stores of the in-process Outlook server in a temporary folder: "Personal Folders" (the
// default store) with Calendar\Team and Inbox\Receipts, and "Archive" with Old Mail. The
// server accepts the profile "Work" with the password "secret".
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "GVOtFldr.h"
#include "TreePaths.h"
#include "controls/Host.h"
#include "outlook/OutlookServer.h"
#include "rtl/SysUtils.h"

namespace gvtest {

class TOutlookStores {
public:
  TOutlookStores() : Dir(::testing::TempDir() + "gv_stores_" + vcl::IntToStr(getpid())) {
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    gvoutlook::CreateStore(Dir, "Personal Folders", true);
    gvoutlook::CreateStore(Dir, "Archive", false);
    gvoutlook::CreateFolder(Dir, "Personal Folders\\Calendar\\Team", itAppointment);
    gvoutlook::CreateFolder(Dir, "Personal Folders\\Inbox\\Receipts", itMail);
    gvoutlook::CreateFolder(Dir, "Archive\\Old Mail", itMail);
    gvoutlook::RegisterOutlookServer({Dir, "Work", "secret"});
  }
  ~TOutlookStores() {
    gvoutlook::UnregisterOutlookServer();
    std::filesystem::remove_all(Dir);
  }
  TOutlookStores(const TOutlookStores&) = delete;
  TOutlookStores& operator=(const TOutlookStores&) = delete;

  // A new application's MAPI namespace, logged on.
  vcl::TComPtr<_NameSpace> LogOn() const {
    vcl::TComPtr<vcl::IDispatch> app = vcl::CreateOleObject(CLASS_OutlookApplication);
    vcl::TComPtr<vcl::IDispatch> ns = vcl::DispCall(app.Get(), "GetNamespace", {"MAPI"}).AsDispatch();
    vcl::DispCall(ns.Get(), "Logon", {"Work", "secret", false, vcl::TOleVariant::Omitted()});
    return ns.As<_NameSpace>();
  }

  const std::string Dir;
};

// The folder picker while its modal loop runs.
inline TSelectOutlookFolderForm* ShownPicker() {
  return dynamic_cast<TSelectOutlookFolderForm*>(vcl::Screen()->ActiveForm());
}

// Works the picker once its modal loop waits: Action, then Escape when a failed check left the
// dialog open (the server's timers would keep its loop waiting for ever).
inline void WorkPicker(std::function<void(TSelectOutlookFolderForm*)> Action) {
  vcl::HeadlessHost()->Schedule([Action] {
    if (TSelectOutlookFolderForm* dialog = ShownPicker()) Action(dialog);
  });
  vcl::HeadlessHost()->Schedule([] {
    if (ShownPicker()) vcl::HeadlessHost()->Key(vcl::VK_ESCAPE);
  });
}

}  // namespace gvtest
