// Shared fixture of the painting and printing tests: a plain view with a few columns whose
// painters and printers log what they see, on a form of the headless host, and recording and
// raster canvases owned by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "GVDrawing.h"
#include "GVPlanners.h"
#include "GVTestBase.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"

namespace gvtest {

using namespace vcl;

class TPaintView : public TGVBasePlanner {
public:
  void Create(TComponent* AOwner) override {
    TGVBasePlanner::Create(AOwner);
    SetBounds(0, 0, 300, 200);
  }

  void SetColumnCount(int Count) {
    Columns()->BeginUpdate();
    Columns()->Clear();
    for (int i = 0; i < Count; ++i) Columns()->Add()->SetHeader("Col" + std::to_string(i));
    Columns()->EndUpdate();
  }

  // Paints the whole view onto DC the way the window does.
  void PaintOn(HDC DC) { PaintWindow(DC); }
  // The painters called directly draw onto DC (nullptr: the window again).
  void Onto(HDC DC) { static_cast<TControlCanvas*>(Canvas())->SetDC(DC); }
  void Destroy() noexcept override {
    Onto(nullptr);
    TGVBasePlanner::Destroy();
  }

  // The painters log their name with the brush they find, then paint by default unless
  // a test replaced them.
  void PaintHeader(const TRect& R) override { Painted("Header", R, [&] { TGVBasePlanner::PaintHeader(R); }); }
  void PaintSubHeader(const TRect& R) override {
    Painted("SubHeader", R, [&] { TGVBasePlanner::PaintSubHeader(R); });
  }
  void PaintHeaderCorner(const TRect& R) override {
    Painted("HeaderCorner", R, [&] { TGVBasePlanner::PaintHeaderCorner(R); });
  }
  void PaintBar(const TRect& R) override { Painted("Bar", R, [&] { TGVBasePlanner::PaintBar(R); }); }
  void PaintContent(const TRect& R) override { Painted("Content", R, [&] { TGVBasePlanner::PaintContent(R); }); }
  void PaintFooter(const TRect& R) override { Painted("Footer", R, [&] { TGVBasePlanner::PaintFooter(R); }); }

  void PrintHeader(TCanvas* C, TColor C1, TColor C2, TColor C3, TColor C4, int Page) override {
    Printed("Header", C, C1, C2, C3, C4, Page, [&] { TGVBasePlanner::PrintHeader(C, C1, C2, C3, C4, Page); });
  }
  void PrintSubHeader(TCanvas* C, TColor C1, TColor C2, TColor C3, TColor C4, int Page) override {
    Printed("SubHeader", C, C1, C2, C3, C4, Page,
            [&] { TGVBasePlanner::PrintSubHeader(C, C1, C2, C3, C4, Page); });
  }
  void PrintHeaderCorner(TCanvas* C, TColor C1, TColor C2, TColor C3, TColor C4, int Page) override {
    Printed("HeaderCorner", C, C1, C2, C3, C4, Page,
            [&] { TGVBasePlanner::PrintHeaderCorner(C, C1, C2, C3, C4, Page); });
  }
  void PrintBar(TCanvas* C, TColor C1, TColor C2, TColor C3, TColor C4, int Page) override {
    Printed("Bar", C, C1, C2, C3, C4, Page, [&] { TGVBasePlanner::PrintBar(C, C1, C2, C3, C4, Page); });
  }
  void PrintContent(TCanvas* C, TColor C1, TColor C2, TColor C3, TColor C4, int Page) override {
    Printed("Content", C, C1, C2, C3, C4, Page, [&] { TGVBasePlanner::PrintContent(C, C1, C2, C3, C4, Page); });
  }
  void PrintFooter(TCanvas* C, TColor C1, TColor C2, TColor C3, TColor C4, int Page) override {
    Printed("Footer", C, C1, C2, C3, C4, Page, [&] { TGVBasePlanner::PrintFooter(C, C1, C2, C3, C4, Page); });
  }
  void ScalePrintFont(TCanvas*, const TRect&) override {
    if (ShrinkTo > 0) PrintFont()->SetSize(ShrinkTo);
  }

  // The hooks the tests drive directly, reachable whatever their access in the base.
  using TGVBasePlanner::DoDrawCell;
  using TGVBasePlanner::DoDrawItem;
  using TGVBasePlanner::FillBackgroundRect;
  using TGVBasePlanner::GetPrintPages;
  using TGVBasePlanner::InitPrintSettings;
  using TGVBasePlanner::Print;
  using TGVBasePlanner::PrintBarRect;
  using TGVBasePlanner::PrintColWidth;
  using TGVBasePlanner::PrintContentRect;
  using TGVBasePlanner::PrintFooterRect;
  using TGVBasePlanner::PrintHeaderCornerRect;
  using TGVBasePlanner::PrintHeaderRect;
  using TGVBasePlanner::PrintMargin;
  using TGVBasePlanner::PrintPenWidth;
  using TGVBasePlanner::PrintRowHeight;
  using TGVBasePlanner::PrintRowLines;
  using TGVBasePlanner::PrintSubHeaderRect;
  using TGVBasePlanner::PrintTextHeight;
  using TGVBasePlanner::SetPrintRowLines;

  // "<area> brush=<colour>,<style> font=<colour> pen=<colour>" per painter, in call order.
  std::vector<std::string> Log;
  // "<area> <c1> <c2> <c3> <c4> page=<n>" per printer.
  std::vector<std::string> PrintLog;
  // The painter or printer of this area raises instead of painting.
  std::string RaiseIn;
  // Set by ScalePrintFont when above 0.
  int ShrinkTo = 0;

private:
  template <class F> void Painted(const std::string& Area, const TRect&, F Default) {
    TCanvas* c = Canvas();
    Log.push_back(Area + " brush=" + ColorToString(c->Brush()->Color()) +
                  (c->Brush()->Style() == bsSolid ? ",solid" : ",other") +
                  " font=" + ColorToString(c->Font()->Color()));
    if (RaiseIn == Area) throw Exception("painter failed");
    Default();
  }
  template <class F>
  void Printed(const std::string& Area, TCanvas* C, TColor C1, TColor C2, TColor C3, TColor C4, int Page,
               F Default) {
    PrintLog.push_back(Area + " " + ColorToString(C1) + " " + ColorToString(C2) + " " + ColorToString(C3) + " " +
                       ColorToString(C4) + " page=" + std::to_string(Page) +
                       " brush=" + ColorToString(C->Brush()->Color()) +
                       " font=" + ColorToString(C->Font()->Color()) + " pen=" + ColorToString(C->Pen()->Color()) +
                       "," + std::to_string(C->Pen()->Width()));
    if (RaiseIn == Area) throw Exception("printer failed");
    Default();
  }
};

class PaintingTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    SetDefaultTextEngine(teFixed);
    Form = Own(New<TForm>(nullptr));
    Form->SetBounds(0, 0, 600, 500);
    Source = New<TGVPlannerSource>(Form);
  }
  void TearDown() override {
    // Tests may have taken entries out of MSIMG32: rebind what the package loaded.
    RestoreDefaultLibraries();
    gv::InitializeDrawing();
    TGVTest::TearDown();
  }

  // A view with Cols columns on the shown form.
  TPaintView* View(int Cols = 3, int W = 300, int H = 200) {
    auto* v = New<TPaintView>(Form);
    v->SetBounds(0, 0, W, H);
    v->SetParent(Form);
    v->SetColumnCount(Cols);
    Form->Show();
    HeadlessHost()->ProcessMessages();
    return v;
  }
  TRecordingCanvas* Recorder(int W = 640, int H = 480, int Dpi = 96) {
    return Own(New<TRecordingCanvas>(W, H, Dpi));
  }
  // A recording canvas that the view's own canvas draws onto.
  TRecordingCanvas* Target(TPaintView* View) {
    TRecordingCanvas* rec = Recorder();
    View->Onto(rec);
    return rec;
  }
  TRasterCanvas* Raster(int W, int H, int Dpi = 96) {
    auto* c = Own(New<TRasterCanvas>(W, H, Dpi));
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect{0, 0, W, H});
    return c;
  }
  // An image list of Count solid 16 x 16 images, image i in Colors[i].
  TImageList* Images(const std::vector<TColor>& Colors, int Size = 16) {
    auto* list = New<TImageList>(Form);
    list->SetWidth(Size);
    list->SetHeight(Size);
    for (TColor c : Colors) {
      TOwned<TBitmap> b(New<TBitmap>());
      b->SetPixelFormat(pf24bit);
      b->SetSize(Size, Size);
      b->Canvas()->Brush()->SetColor(c);
      b->Canvas()->FillRect(TRect{0, 0, Size, Size});
      list->Add(b.Get(), nullptr);
    }
    return list;
  }
  TGVPlanIcons* Icons(const std::vector<int>& Indexes) {
    auto* icons = Own(New<TGVPlanIcons>());
    for (int i : Indexes) icons->Add(i);
    return icons;
  }
  // Takes an MSIMG32 entry out and reloads the package's bindings.
  static void WithoutEntry(const char* Proc) {
    SetLibraryExport("MSIMG32.DLL", Proc, nullptr);
    gv::InitializeDrawing();
  }

  TForm* Form = nullptr;
  TGVPlannerSource* Source = nullptr;
};

// "$" and 8 hex digits, as the recording canvas writes colours.
inline std::string Hex(uint32_t Value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", Value);
  return buf;
}

// The records of a recording canvas as text lines that contain Needle.
inline std::vector<std::string> Lines(TRecordingCanvas* C, const std::string& Needle) {
  std::vector<std::string> out;
  for (const std::string& l : C->Log())
    if (l.find(Needle) != std::string::npos) out.push_back(l);
  return out;
}

}  // namespace gvtest
