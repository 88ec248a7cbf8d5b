// Actions and action lists: an action's Caption, Enabled, Hint and Visible are followed by the
// controls linked to it; OnUpdate runs when the application is idle, OnExecute when a linked
// control is clicked (and the action is enabled).
#pragma once

#include <string>
#include <vector>

#include <tembrel/platform/controls/Controls.h>

namespace vcl {

class TCustomActionList;

class TContainedAction : public TBasicAction {
public:
  void Destroy() noexcept override;
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* Value);

private:
  TCustomActionList* FActionList = nullptr;
};

class TCustomAction : public TContainedAction {
public:
  void Create(TComponent* AOwner) override;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Updates, then fires OnExecute only when the action is enabled.
  bool Execute() override;

private:
  std::string FCaption;
  bool FEnabled = true;
  std::string FHint;
  bool FVisible = true;
};

class TAction : public TCustomAction {};

class TCustomActionList : public TComponent {
public:
  void Destroy() noexcept override;
  int ActionCount() const { return static_cast<int>(FActions.size()); }
  TContainedAction* Actions(int Index) const { return FActions.at(static_cast<std::size_t>(Index)); }
  // Updates every action of the list (OnUpdate).
  void UpdateActions();

private:
  friend class TContainedAction;
  std::vector<TContainedAction*> FActions;
};

class TActionList : public TCustomActionList {};

}  // namespace vcl
