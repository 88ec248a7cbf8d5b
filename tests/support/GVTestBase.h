// The base of every test fixture.
//
// SetUp and TearDown put the process-wide state back to its defaults (the headless host and
// its clock, queued input, the format settings, the themes, the right-to-left locale flag, the
// string-table overrides, the text engine: Pango), so no test sees what another left behind.
//
// An exception reported through Application()->HandleException (a handler or painter that
// raised inside the message loop) and any message box fail the test. A test that expects them
// calls AllowReports() and reads Reports(). A test that installs its own OnException or
// message-box hook opts out for what that hook sees.
//
// Own(obj) hands an object to the fixture; TearDown frees owned objects, the last owned first.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/System.h"

namespace gvtest {

class TGVTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The fixture frees Obj in TearDown (or in FreeOwned); returns Obj.
  template <class T> T* Own(T* Obj) {
    FOwned.push_back(Obj);
    return Obj;
  }
  // Frees every owned object now, the last owned first.
  void FreeOwned();

  // Reported exceptions and message boxes no longer fail the test; they are collected.
  void AllowReports() { FAllowReports = true; }
  // What was reported so far: "exception: <message>" or "message box: <caption>: <text>".
  const std::vector<std::string>& Reports() const { return FReports; }
  void ClearReports() { FReports.clear(); }

  // Makes the fixed-metric font the text engine of new canvases and of the application's own
  // windows, which live from test to test (the hint window). TearDown puts Pango back.
  static void UseFixedTextEngine();

  // The clock's start: Monday 4 March 2024, 09:00.
  static double StartTime();

private:
  void ResetGlobals();
  void Report(const std::string& What);
  std::vector<vcl::TObject*> FOwned;
  std::vector<std::string> FReports;
  bool FAllowReports = false;
};

}  // namespace gvtest
