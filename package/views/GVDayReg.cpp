// Form-file metadata of the day planner: its types and its published properties and events,
// in their declared order.
#include "GVDay.h"
#include "GVVersion.h"
#include "GVInternal.h"
#include "classes/TypInfo.h"

namespace {

void RegisterDayPlannerClasses() {
  gv::RegisterBasePlannerMetadata();  // the classes these derive from come first
  using namespace vcl;
  RegisterEnum<TGVDayViewMode>("TGVDayViewMode", {"vmDays", "vmOneDay", "vmWorkWeek", "vmLongWorkWeek", "vmWeek"});
  RegisterEnum<TGVTimeScale>("TGVTimeScale",
                             {"ts5Minutes", "ts10Minutes", "ts15Minutes", "ts20Minutes", "ts30Minutes", "ts1Hour"});

  using P = TGVDayPlanner;
  DefineClass<TGVDayPlanner, TGVBasePlanner>()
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
      .Publish("ThemeStyle")
      .Property("ViewMode", &P::ViewMode, &P::SetViewMode)
      .Default(vmOneDay)
      .Property("DayCount", &P::DayCount, &P::SetDayCount)
      .Type(IntegerAlias("TGVDayCount"))
      .Stored(&P::IsDayCountStored)
      .Property("Date", &P::Date, &P::SetDate)
      .Type(DateTypeInfo())
      .AlwaysStored()
      .Property("TimeScale", &P::TimeScale, &P::SetTimeScale)
      .Default(ts30Minutes)
      .Property("ActiveDayStart", &P::ActiveDayStart, &P::SetActiveDayStart)
      .Type(TimeTypeInfo())
      .AlwaysStored()
      .Property("ActiveDayEnd", &P::ActiveDayEnd, &P::SetActiveDayEnd)
      .Type(TimeTypeInfo())
      .AlwaysStored()
      .Property("ShowActiveTimeOnly", &P::ShowActiveTimeOnly, &P::SetShowActiveTimeOnly)
      .Default(false)
      .Publish("ClockFormat")
      .Publish("OnDrawItem")
      .Publish("OnDrawCell")
      .Publish("OnInsertItem")
      .Publish("OnItemHint");
}

// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  TRegistrar() { RegisterDayPlannerClasses(); }
} Registrar;

}  // namespace
