// Internal to the unit: an update bracket that is closed on every path.
#pragma once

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
