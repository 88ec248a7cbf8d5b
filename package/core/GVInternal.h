// Internal to the unit GVPlanners: helpers its implementation files share.
#pragma once

#include <cstddef>
#include <vector>

#include "GVPlanners.h"
#include "rtl/Lifetime.h"

// Sorts Items[First ..] in ComparePlanItems order. The keys are gathered first, so that the
// sort works on contiguous memory rather than on the items themselves.
void SortPlanItems(std::vector<TGVPlanItem*>& Items, std::size_t First);
