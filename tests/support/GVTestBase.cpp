/*
 * Holds the fixture's setup and teardown, which both go through ResetGlobals to put the host,
 * clock, application, formats, string tables, themes, locale flag, text engine and message-box
 * hook back. SetUp then routes application exceptions and message boxes into Report, which fails
 * the test unless reports were allowed. TearDown frees owned objects in reverse order, runs the
 * messages that freeing queued, and resets again.
 */
#include "GVTestBase.h"

#include "controls/Controls.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "graphics/Graphics.h"
#include "graphics/Themes.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "windows/Windows.h"

namespace gvtest {

using namespace vcl;

// A date value counts days, so adding 9 * OneHour sets 09:00 on that day.
double TGVTest::StartTime() { return EncodeDate(2024, 3, 4) + 9 * OneHour; }

namespace {
void UseTextEngine(TTextEngine Engine) {
  SetDefaultTextEngine(Engine);
  // The hint window lives from test to test, so its canvas is switched directly as well as the
  // default for new canvases.
  Application()->HintWindow()->Canvas()->SetTextEngine(Engine);
}
}  // namespace

void TGVTest::UseFixedTextEngine() { UseTextEngine(teFixed); }

void TGVTest::ResetGlobals() {
  HostResetInput();
  HeadlessHost()->Reset(StartTime());
  Application()->Restart();
  // Clearing the handler SetUp installed stops it from reaching this fixture after the test.
  Application()->OnException = nullptr;
  ResetFormatSettings();
  ResetResourceStrings();
  ThemeServices()->SetThemesEnabled(false);
  SetSysLocaleMiddleEast(false);
  UseTextEngine(tePango);
  SetMessageBoxHook(nullptr);
}

void TGVTest::SetUp() {
  FAllowReports = false;
  FReports.clear();
  ResetGlobals();
  Application()->OnException = [this](TObject*, const Exception& E) { Report("exception: " + E.Message()); };
  SetMessageBoxHook([this](const std::string& Text, const std::string& Caption, UINT) {
    Report("message box: " + Caption + ": " + Text);
    return IDOK;
  });
}

void TGVTest::Report(const std::string& What) {
  FReports.push_back(What);
  if (!FAllowReports) ADD_FAILURE() << "reported during the test: " << What;
}

void TGVTest::FreeOwned() {
  while (!FOwned.empty()) {
    // Taking the object off the list before freeing it keeps the list free of already freed
    // objects.
    TObject* obj = FOwned.back();
    FOwned.pop_back();
    obj->Free();
  }
}

void TGVTest::TearDown() {
  FreeOwned();
  // Whatever the freeing queued runs while the hooks still watch.
  HostProcessMessages();
  // Resetting after the pump also removes the message-box hook that SetUp installed.
  ResetGlobals();
}

}  // namespace gvtest
