// Form-file metadata of the timeline planner: its properties and events, in published order.
#include "GVTmline.h"
#include "GVInternal.h"
#include "classes/TypInfo.h"

namespace {

void RegisterTimelineClasses() {
  gv::RegisterBasePlannerMetadata();  // the classes these derive from come first
  using namespace vcl;
  RegisterEnum<TGVColumnTimeSpan>("TGVColumnTimeSpan", {"ct30Minutes", "ctHour", "ctDay", "ct1Minute"});
  using P = TGVTimelinePlanner;
  // Left and Top first, as every control keeps its place in the form file.
  DefineClass<TGVTimelinePlanner, TGVBasePlanner>()
      .Publish("Left")
      .Publish("Top")
      .Publish("Align")
      .Publish("AllowInplaceEdit")
      .Publish("AllowResize")
      .Publish("Anchors")
      .Publish("AutoSizeRows")
      .Default(true)
      .Publish("BackgroundColor")
      .Publish("Ctl3D")
      .Default(true)
      .Publish("BiDiMode")
      .Publish("BorderStyle")
      .Publish("Constraints")
      .Publish("ClockFormat")
      .Property("ColCount", &P::ColCount, &P::SetColCount)
      .Default(48)
      .Property("ColTimeSpan", &P::ColTimeSpan, &P::SetColTimeSpan)
      .Default(ct30Minutes)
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
      .Publish("Filter")
      .Publish("GroupBy")
      .Publish("ParentBiDiMode")
      .Publish("ParentColor")
      .Publish("ParentCtl3D")
      .Publish("ParentFont")
      .Publish("ReadOnly")
      .Publish("Resources")
      .Publish("RowHeight")
      .Default(80)
      .Publish("TabOrder")
      .Publish("TabStop")
      .Default(true)
      .Publish("PopupMenu")
      .Publish("DragMode")
      .Publish("DragCursor")
      .Publish("Hint")
      .Publish("ParentShowHint")
      .Publish("ShowHint")
      .Publish("Source")
      .Property("StartTime", &P::StartTime, &P::SetStartTime)
      .Type(DateTimeTypeInfo())
      .AlwaysStored()
      .Publish("ThemeStyle")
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
      .Publish("OnDrawItem")
      .Publish("OnDrawCell")
      .Publish("OnInsertItem")
      .Publish("OnItemHint");
}

// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  TRegistrar() { RegisterTimelineClasses(); }
} Registrar;
}  // namespace
