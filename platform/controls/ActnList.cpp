/*
 * Keeps each action and its action list linked both ways: SetActionList moves the action between
 * lists' FActions, and destroying either side unlinks it. Custom action setters call Change only
 * when the value actually differs, and Execute updates before deciding whether to run.
 */
#include "controls/ActnList.h"

#include <algorithm>

#include "controls/WindowData.h"

namespace vcl {

void TContainedAction::Destroy() noexcept {
  SetActionList(nullptr);
  TBasicAction::Destroy();
}

void TContainedAction::SetActionList(TCustomActionList* Value) {
  if (Value == FActionList) return;
  if (FActionList) {
    auto& v = FActionList->FActions;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  FActionList = Value;
  if (Value) Value->FActions.push_back(this);
}

void TCustomActionList::Destroy() noexcept {
  while (!FActions.empty()) FActions.back()->SetActionList(nullptr);
  TComponent::Destroy();
}

void TCustomActionList::UpdateActions() {
  // Walks a copy rather than FActions, so an Update that changes the list cannot disturb the loop;
  // null entries are skipped.
  for (TContainedAction* a : WeakCopy(FActions))
    if (a) a->Update();
}

void TCustomAction::Create(TComponent* AOwner) { TContainedAction::Create(AOwner); }

void TCustomAction::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Change();
}

void TCustomAction::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Change();
}

void TCustomAction::SetHint(const std::string& Value) {
  if (Value == FHint) return;
  FHint = Value;
  Change();
}

void TCustomAction::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Change();
}

bool TCustomAction::Execute() {
  Update();
  // FEnabled is read after Update, so OnUpdate can still disable the action before it runs.
  return FEnabled && TContainedAction::Execute();
}

}  // namespace vcl
