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
  DefineClass<TGVTimelinePlanner, TGVBasePlanner>()
      .With(gv::PublishPlacement<P>)
      .Publish("AutoSizeRows")
      .Default(true)
      .With(gv::PublishFrame<P>)
      .Publish("ClockFormat")
      .Property("ColCount", &P::ColCount, &P::SetColCount)
      .Default(48)
      .Property("ColTimeSpan", &P::ColTimeSpan, &P::SetColTimeSpan)
      .Default(ct30Minutes)
      .With(gv::PublishLook<P>)
      .Publish("Filter")
      .Publish("GroupBy")
      .With(gv::PublishParents<P>)
      .Publish("ReadOnly")
      .Publish("Resources")
      .Publish("RowHeight")
      .Default(80)
      .With(gv::PublishTabs<P>)
      .With(gv::PublishDragAndHint<P>)
      .Publish("Source")
      .Property("StartTime", &P::StartTime, &P::SetStartTime)
      .Type(DateTimeTypeInfo())
      .AlwaysStored()
      .Publish("ThemeStyle")
      .With(gv::PublishControlEvents<P>)
      .With(gv::PublishPlannerEvents<P>);
}

// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  TRegistrar() { RegisterTimelineClasses(); }
} Registrar;
}  // namespace
