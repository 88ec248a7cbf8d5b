// Internal to the unit GVPlanners: helpers its implementation files share.
#pragma once

#include <cstddef>
#include <vector>

#include "GVPlanners.h"
#include "rtl/Lifetime.h"

// Sorts Items[First ..] in ComparePlanItems order. The keys are gathered first, so that the
// sort works on contiguous memory rather than on the items themselves.
void SortPlanItems(std::vector<TGVPlanItem*>& Items, std::size_t First);

namespace gv {

// Form-file metadata of the planner sources and of the base planner, registered on the first
// call (later calls do nothing). The package's other units call these before defining classes
// that derive from them, so the order in which the library's static initialisers run does not
// matter.
void RegisterPlannerSourceMetadata();
void RegisterBasePlannerMetadata();

}  // namespace gv
