// Form-file metadata of the month planner: its published properties and events, in order.
#include "GVMonth.h"
#include "GVInternal.h"
#include "classes/TypInfo.h"

namespace {

void RegisterMonthPlanner() {
  gv::RegisterBasePlannerMetadata();  // the classes these derive from come first
  using namespace vcl;
  using P = TGVMonthPlanner;
  // Left and Top first, as every control keeps its place in the form file.
  DefineClass<TGVMonthPlanner, TGVBasePlanner>()
      .Publish("Left")
      .Publish("Top")
      .Publish("Align")
      .Publish("AllowInplaceEdit")
      .Publish("AllowResize")
      .Publish("Anchors")
      .Publish("BackgroundColor")
      .Publish("Ctl3D")
      .Default(true)
      .Publish("BiDiMode")
      .Publish("BorderStyle")
      .Publish("Constraints")
      .Publish("Color")
      .Default(clWindow)
      .Publish("CopyOnDrop")
      .Publish("Enabled")
      .Publish("Visible")
      .Publish("Width")
      .Default(160)
      .Publish("Height")
      .Default(120)
      .Publish("Font")
      .Publish("ParentBiDiMode")
      .Publish("ParentColor")
      .Publish("ParentCtl3D")
      .Publish("ParentFont")
      .Publish("PrintFont")
      .Publish("ReadOnly")
      .Publish("Resources")
      .Publish("TabOrder")
      .Publish("TabStop")
      .Default(true)
      .Publish("PopupMenu")
      .Publish("DragMode")
      .Publish("DragCursor")
      .Publish("Hint")
      .Publish("ParentShowHint")
      .Publish("ShowHint")
      .Publish("ThemeStyle")
      .Property("Month", &P::Month, &P::SetMonth)
      .Property("Year", &P::Year, &P::SetYear)
      .Publish("OnClick")
      .Publish("OnDblClick")
      .Publish("OnKeyDown")
      .Publish("OnKeyPress")
      .Publish("OnKeyUp")
      .Publish("OnMouseDown")
      .Publish("OnMouseUp")
      .Publish("OnMouseMove")
      .Publish("OnMouseActivate")
      .PublishedWhen(GV_HAS_MOUSE_EVENTS)
      .Publish("OnMouseEnter")
      .PublishedWhen(GV_HAS_MOUSE_EVENTS)
      .Publish("OnMouseLeave")
      .PublishedWhen(GV_HAS_MOUSE_EVENTS)
      .Publish("OnStartDrag")
      .Publish("OnEndDrag")
      .Publish("OnDragOver")
      .Publish("OnDragDrop")
      .Publish("OnEnter")
      .Publish("OnExit")
      .Publish("WeekStart")
      .Publish("Source")
      .Publish("GroupBy")
      .Publish("Filter")
      .Publish("OnDrawItem")
      .Publish("OnDrawCell")
      .Publish("OnInsertItem")
      .Publish("OnItemHint");
}

// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  TRegistrar() { RegisterMonthPlanner(); }
} Registrar;
}  // namespace
