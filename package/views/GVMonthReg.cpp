// Form-file metadata of the month planner: its published properties and events, in order.
#include "GVMonth.h"
#include "GVInternal.h"
#include "classes/TypInfo.h"

namespace {

void RegisterMonthPlanner() {
  gv::RegisterBasePlannerMetadata();  // the classes these derive from come first
  using namespace vcl;
  using P = TGVMonthPlanner;
  DefineClass<TGVMonthPlanner, TGVBasePlanner>()
      .With(gv::PublishPlacement<P>)
      .With(gv::PublishFrame<P>)
      .With(gv::PublishLook<P>)
      .With(gv::PublishParents<P>)
      .Publish("PrintFont")
      .Publish("ReadOnly")
      .Publish("Resources")
      .With(gv::PublishTabs<P>)
      .With(gv::PublishDragAndHint<P>)
      .Publish("ThemeStyle")
      .Property("Month", &P::Month, &P::SetMonth)
      .Property("Year", &P::Year, &P::SetYear)
      .With(gv::PublishControlEvents<P>)
      .Publish("WeekStart")
      .Publish("Source")
      .Publish("GroupBy")
      .Publish("Filter")
      .With(gv::PublishPlannerEvents<P>);
}

// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  TRegistrar() { RegisterMonthPlanner(); }
} Registrar;
}  // namespace
