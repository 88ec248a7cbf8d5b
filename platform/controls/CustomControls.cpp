// Control canvases, custom controls and graphic controls.
#include "controls/Controls.h"

#include <algorithm>

#include "controls/ActnList.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "controls/WindowData.h"
#include "rtl/Lifetime.h"

namespace vcl {

// --- canvases, custom and graphic controls -------------------------------------------------------

class TForwardBackend : public TCanvasBackend {
public:
  // Every call is passed on to Target. Create points it at FScreen's backend and SetDC repoints
  // it, so it is never null once Create has run.
  TCanvasBackend* Target = nullptr;
  cairo_t* Context() override { return Target->Context(); }
  int PixelsPerInch() const override { return Target->PixelsPerInch(); }
  TRect Bounds() const override { return Target->Bounds(); }
  cairo_surface_t* ImageSurface() override { return Target->ImageSurface(); }
  bool Records() const override { return Target->Records(); }
  void Record(TCanvasRecord Rec) override { Target->Record(std::move(Rec)); }
  TTextEngine InitialTextEngine() const override { return Target->InitialTextEngine(); }
  void BeforeDraw() override { Target->BeforeDraw(); }
  TPoint BrushOrigin() const override { return Target->BrushOrigin(); }
};

// The canvas is built on the forwarder, so SetDC can switch drawing targets without rebuilding the
// TCanvas. FScreen, a guard made from nullptr, supplies the fallback DC.
void TControlCanvas::Create(TControl* AControl) {
  FControl = AControl;
  FScreen = TDCGuard(nullptr);
  FForward = new TForwardBackend();
  FForward->Target = FScreen->Backend();
  TCanvas::Create(FForward);
}

// The canvas is torn down before FScreen is reset, since the forwarder may still point at
// FScreen's backend.
void TControlCanvas::Destroy() noexcept {
  TCanvas::Destroy();
  FScreen.Reset();
}

// A null DC falls back to FScreen's DC. The clip is reset and then narrowed to the source's clip,
// if it has one, and the window origin and text engine are copied, so no state from the previous
// target carries over.
void TControlCanvas::SetDC(HDC DC) {
  FDC = DC;
  HDC source = DC ? DC : FScreen.DC();
  FForward->Target = source->Backend();
  ResetClip();
  SetWindowOrg(source->WindowOrg());
  if (source->HasClip()) IntersectClip(source->ClipRect());
  SetTextEngine(source->TextEngine());
  Refresh();
}

void TCustomControl::Create(TComponent* AOwner) {
  TWinControl::Create(AOwner);
  FCanvas = New<TControlCanvas>(this);
}

void TCustomControl::Destroy() noexcept {
  TWinControl::Destroy();
  FreeAndNil(FCanvas);
}

void TCustomControl::Paint() {}

// The ScopeExit returns the canvas to its fallback DC even if Paint throws. Font and brush colour
// are taken from the control each time, so changes Paint made to them on an earlier pass are
// discarded.
void TCustomControl::PaintWindow(HDC DC) {
  FCanvas->SetDC(DC);
  auto end = ScopeExit([this] { FCanvas->SetDC(nullptr); });
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(Color());
  Paint();
}

// csCustomPaint is set only while the base handler runs and is cleared on exit, even when that
// handler throws.
void TCustomControl::WMPaint(TWMPaint& Message) {
  FControlState += csCustomPaint;
  auto end = ScopeExit([this] { FControlState -= csCustomPaint; });
  TWinControl::WMPaint(Message);
}

void TGraphicControl::Create(TComponent* AOwner) {
  TControl::Create(AOwner);
  FCanvas = New<TControlCanvas>(this);
}

void TGraphicControl::Destroy() noexcept {
  TControl::Destroy();
  FreeAndNil(FCanvas);
}

void TGraphicControl::Paint() {}

// Works like PaintWindow: the canvas is bound to DC for one Paint call and then reset to its
// fallback DC.
void TGraphicControl::PaintOn(HDC DC) {
  FCanvas->SetDC(DC);
  auto end = ScopeExit([this] { FCanvas->SetDC(nullptr); });
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(Color());
  Paint();
}

}  // namespace vcl
