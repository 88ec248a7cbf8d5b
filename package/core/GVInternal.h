// Internal to the unit GVPlanners: helpers its implementation files share.
#pragma once

#include <cstddef>
#include <vector>

#include "GVPlanners.h"

// Runs Action between Target->BeginUpdate() and Target->EndUpdate(); the bracket is closed
// when Action raises too, and the exception goes on.
template <class T, class F> void Bracketed(T* Target, F Action) {
  Target->BeginUpdate();
  try {
    Action();
  } catch (...) {
    Target->EndUpdate();
    throw;
  }
  Target->EndUpdate();
}

// Sorts Items[First ..] in ComparePlanItems order. The keys are gathered first, so that the
// sort works on contiguous memory rather than on the items themselves.
void SortPlanItems(std::vector<TGVPlanItem*>& Items, std::size_t First);
