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
      .With(gv::PublishPlacement<P>)
      .With(gv::PublishFrame<P>)
      .With(gv::PublishLook<P>)
      .With(gv::PublishParents<P>)
      .Publish("PrintFont")
      .Publish("ReadOnly")
      .Publish("Resources")
      .With(gv::PublishTabs<P>)
      .With(gv::PublishDragAndHint<P>)
      .With(gv::PublishControlEvents<P>)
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
      .With(gv::PublishPlannerEvents<P>);
}

// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  TRegistrar() { RegisterDayPlannerClasses(); }
} Registrar;

}  // namespace
