// TTimer: a component that fires OnTimer every Interval milliseconds of the host clock while
// Enabled.
#pragma once

#include <tembrel/platform/controls/Controls.h>

namespace vcl {

class TTimer : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  UINT Interval() const { return FInterval; }
  void SetInterval(UINT Value);
  TNotifyEvent OnTimer;

protected:
  virtual void Timer();

private:
  void UpdateTimer();
  bool FEnabled = true;
  UINT FInterval = 1000;
  uintptr_t FId = 0;
};

}  // namespace vcl
