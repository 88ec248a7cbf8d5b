/*
 * TTimer keeps at most one platform timer in step with FEnabled and FInterval: creation,
 * destruction and each real change of either value go through UpdateTimer, which kills any running
 * timer and starts a new one only while enabled with a nonzero interval; each tick calls Timer,
 * which runs OnTimer.
 */
#include "controls/ExtCtrls.h"

namespace vcl {

void TTimer::Create(TComponent* AOwner) {
  TComponent::Create(AOwner);
  UpdateTimer();
}

void TTimer::Destroy() noexcept {
  FEnabled = false;
  UpdateTimer();
  TComponent::Destroy();
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(UINT Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (FId) KillTimer(nullptr, FId);
  FId = 0;
  if (FEnabled && FInterval > 0) FId = SetTimer(nullptr, 0, FInterval, [this](uintptr_t) { Timer(); });
}

void TTimer::Timer() {
  if (!OnTimer) return;
  TNotifyEvent handler = OnTimer;  // a handler may free the timer, and the event with it
  handler(this);
}

}  // namespace vcl
