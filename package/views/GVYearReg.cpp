// Form-file metadata of the year planner: its published properties and events in their order,
// with the year planner's own defaults.
#include "GVYear.h"
#include "GVInternal.h"
#include "classes/TypInfo.h"
#include "graphics/Graphics.h"

namespace {

void RegisterYearPlanner() {
  gv::RegisterBasePlannerMetadata();  // the classes these derive from come first
  using namespace vcl;
  using P = TGVYearPlanner;
  DefineClass<TGVYearPlanner, TGVBasePlanner>()
      .With(gv::PublishPlacement<P>)
      .With(gv::PublishFrame<P>)
      .With(gv::PublishLook<P>)
      .With(gv::PublishParents<P>)
      .Publish("PrintFont")
      .Publish("ReadOnly")
      .Publish("Resources")
      .With(gv::PublishTabs<P>)
      .Publish("WeekStart")
      .With(gv::PublishDragAndHint<P>)
      .Publish("Source")
      .Publish("Filter")
      .Default(TGVFilter{flAllDay, flPrivate})
      .Property("Year", &P::Year, &P::SetYear)
      .NoDefault()
      .Property("FirstMonth", &P::FirstMonth, &P::SetFirstMonth)
      .Default(1)
      .Publish("ThemeStyle")
      .With(gv::PublishControlEvents<P>)
      .With(gv::PublishPlannerEvents<P>);
}

// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  TRegistrar() { RegisterYearPlanner(); }
} Registrar;
}  // namespace
