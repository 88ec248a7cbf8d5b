// Fixture of the timeline planner tests: the planner with its hooks in reach, on a form of
// the headless host, with a source whose requests are logged and canvases owned by the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GVDrawing.h"
#include "GVTestBase.h"
#include "GVTmline.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"

namespace gvtest {

using namespace vcl;

class TTimelineView : public TGVTimelinePlanner {
public:
  using TGVTimelinePlanner::DateBand;
  using TGVTimelinePlanner::DoInsertItem;
  using TGVTimelinePlanner::DoSetStartTime;
  using TGVTimelinePlanner::LabelStep;
  using TGVTimelinePlanner::Print;
  using TGVTimelinePlanner::PrintColWidth;
  using TGVTimelinePlanner::PrintContentRect;
  using TGVTimelinePlanner::PrintRowHeight;
  using TGVTimelinePlanner::ScalePrintFont;
  using TGVTimelinePlanner::TimeLabel;

  // Paints the whole view onto DC the way the window does.
  void PaintOn(HDC DC) { PaintWindow(DC); }
  void Destroy() noexcept override {
    static_cast<TControlCanvas*>(Canvas())->SetDC(nullptr);
    TGVTimelinePlanner::Destroy();
  }
  // Raises while set, for the error paths of reading items.
  bool CanShowItem(TGVPlanItem* Item) override {
    if (FailShow) throw Exception("cannot show");
    return TGVTimelinePlanner::CanShowItem(Item);
  }
  LRESULT HScroll(int Code, int Pos = 0) {
    return Perform(WM_HSCROLL, static_cast<WPARAM>(MAKELONG(Code, static_cast<Word>(Pos))));
  }
  // The horizontal bar as the window keeps it.
  TScrollInfo Bar() {
    TScrollInfo si;
    si.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_HORZ, si);
    return si;
  }
  TRect Rect(TGVDisplayItem* Item, int Row, bool* Before = nullptr, bool* After = nullptr) {
    TRect r;
    bool b = false, a = false;
    GetDisplayItemRect(Item, 0, Row, r, b, a);
    if (Before) *Before = b;
    if (After) *After = a;
    return r;
  }

  bool FailShow = false;
};

class TimelineTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    SetDefaultTextEngine(teFixed);
    Host = HeadlessHost();
    Form = Own(New<TForm>(nullptr));
    Form->SetBounds(0, 0, 1100, 500);
    Source = New<TGVPlannerSource>(Form);
    Source->OnRequestItems = [this](TObject*, TDateTime S, TDateTime E) { Requests.push_back({S, E}); };
  }
  // A planner on the shown form, linked to the source unless Linked is false.
  TTimelineView* View(int W = 980, int H = 300, bool Linked = true) {
    auto* v = New<TTimelineView>(Form);
    v->SetBounds(0, 0, W, H);
    v->SetParent(Form);
    v->SetBorderStyle(bsNone);
    if (Linked) v->SetSource(Source);
    Form->Show();
    Host->ProcessMessages();
    return v;
  }
  TGVPlanItem* AddItem(const std::string& Title, TDateTime From, TDateTime To, const std::string& Resource = "") {
    return Source->AddItem(Resource, Title, From, To, false, false, clNone, bsBusy);
  }
  // Monday 4 March 2024 (the clock's day) plus Days, at Hour.
  static TDateTime At(double Hour, int Days = 0) { return EncodeDate(2024, 3, 4) + Days + Hour * OneHour; }
  TRecordingCanvas* Recorder(int W = 1200, int H = 800, int Dpi = 96) {
    return Own(New<TRecordingCanvas>(W, H, Dpi));
  }

  THeadlessHost* Host = nullptr;
  TForm* Form = nullptr;
  TGVPlannerSource* Source = nullptr;
  std::vector<std::pair<TDateTime, TDateTime>> Requests;
};

}  // namespace gvtest
