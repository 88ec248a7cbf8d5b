/*
 * Keeps the ownership tree of components. Each owner holds its components in order, plus a
 * case-insensitive index of their names. Insert and Remove maintain both. Remove also shifts the
 * positions of any Notification walks in progress, so handlers may add or free siblings mid-walk.
 * Ending runs in this order: Destroying marks the whole subtree, then partners linked by
 * FreeNotification are told, then owned components are freed last first, and finally the owner
 * takes the component out. Free-notification links are kept on both sides. TPersistent assignment
 * goes to the source's AssignTo, and anything unhandled ends in EConvertError.
 */
#include "classes/Classes.h"

#include <algorithm>

#include "rtl/Lifetime.h"

namespace vcl {

// ---------------------------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(TPersistent* Source) {
  // A null source also raises, with "nil" as the source's class name.
  if (Source) Source->AssignTo(this);
  else AssignError(nullptr);
}

// The destination raises with this object as the source, so the message names both classes.
void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
  std::string from = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError(Format(rtlconsts::SAssignError, {from, ClassName()}));
}

std::string TPersistent::GetNamePath() { return ClassName(); }

// ---------------------------------------------------------------------------------------------
// TComponent

void TComponent::Create(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

void TComponent::BeforeDestruction() {
  if (!FComponentState.Contains(csDestroying)) Destroying();
}

void TComponent::Destroy() noexcept {
  // The whole subtree is marked csDestroying before any handler runs.
  Destroying();
  // Tell everyone who asked; each side forgets the other first.
  while (!FFreeNotifies.empty()) {
    // The link is removed on both sides before Notification is called. When the partner's
    // Notification calls RemoveFreeNotification, it finds nothing left, and the loop ends.
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    other->RemoveNotification(this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
  TPersistent::Destroy();
}

void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    // Remove runs before Free and clears the child's FOwner, so the child's Destroy does not call
    // back into this owner's RemoveComponent.
    TComponent* c = FComponents.back();
    Remove(c);
    c->Free();
  }
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) ListIndexError(Index);
  return FComponents[static_cast<std::size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  // Keys are upper-cased, so "Button1" and "BUTTON1" find the same component. An empty name is
  // never looked up and never indexed.
  auto it = FNameIndex.find(UpperCase(AName));
  return it == FNameIndex.end() ? nullptr : it->second;
}

// Names are unique among an owner's components (ValidateRename); the index keeps the first.
void TComponent::IndexName(TComponent* AComponent) {
  // emplace does not overwrite, so if a name is already taken, the first holder stays in the
  // index.
  if (!AComponent->FName.empty()) FNameIndex.emplace(UpperCase(AComponent->FName), AComponent);
}

void TComponent::UnindexName(TComponent* AComponent) {
  if (AComponent->FName.empty()) return;
  auto it = FNameIndex.find(UpperCase(AComponent->FName));
  // The entry is erased only when it points to this component, so a different holder of the same
  // name keeps its entry.
  if (it != FNameIndex.end() && it->second == AComponent) FNameIndex.erase(it);
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == FName) return;
  if (!NewName.empty() && !IsValidIdent(NewName)) throw EComponentError(Format(rtlconsts::SInvalidName, {NewName}));
  // An unowned component checks against itself with a null component, and the base accepts that
  // without checks.
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  else ValidateRename(nullptr, FName, NewName);
  if (FOwner) FOwner->UnindexName(this);
  FName = NewName;
  if (FOwner) FOwner->IndexName(this);
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName) {
  // A rename that differs only in case is not checked. An empty new name finds no component, so it
  // always passes.
  if (AComponent && !SameText(CurName, NewName)) {
    TComponent* other = FindComponent(NewName);
    if (other && other != AComponent) throw EComponentError(Format(rtlconsts::SDuplicateName, {NewName}));
  }
}

void TComponent::SetSubComponent(bool IsSubComponent) {
  if (IsSubComponent) FComponentStyle.Include(csSubComponent);
  else FComponentStyle.Exclude(csSubComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  IndexName(AComponent);
}

void TComponent::Remove(TComponent* AComponent) {
  // Components mostly go last first: search from the end.
  auto it = std::find(FComponents.rbegin(), FComponents.rend(), AComponent);
  if (it != FComponents.rend()) {
    // With FComponents = [A, B, C], removing B puts it at rbegin() + 1, rend() - it = 2, and index
    // = 1.
    std::size_t index = static_cast<std::size_t>(FComponents.rend() - it) - 1;
    FComponents.erase(FComponents.begin() + static_cast<std::ptrdiff_t>(index));
    // For a walk with Next = 2 and End = 3, removing index 0 gives Next = 1 and End = 2, so the
    // component due next is still next. Removing the component at Next leaves Next in place and
    // shrinks End, so its follower moves up.
    for (TWalk& w : FWalks) {
      if (index < w.Next) --w.Next;
      if (index < w.End) --w.End;
    }
    UnindexName(AComponent);
  }
  // Cleared even when AComponent was not in the list.
  AComponent->FOwner = nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  // A component moved from another owner is first removed there, and that owner is told with
  // opRemove.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  // The empty current name makes the check run against every component already owned.
  ValidateRename(AComponent, "", AComponent->FName);
  Insert(AComponent);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  // Sent after Insert, so the new component is among those the walk tells.
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  // Sent before Remove, so the component being removed is still told.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::SendNotification(TComponent* AComponent, TOperation Operation) { Notification(AComponent, Operation); }

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // While this component reads its form, the components it gets are all loading (Loaded
  // follows): insertions are not passed on, so reading stays linear in the components read.
  if (FComponents.empty() || (Operation == opInsert && FComponentState.Contains(csReading))) return;
  // A handler may free or add components of this owner: the walk's positions follow removals
  // (Remove), so each component owned when it starts is told once, unless it goes first.
  std::size_t walk = FWalks.size();
  // The walk covers only the components owned when it starts: components added by a handler land
  // past End and are not told.
  FWalks.push_back({0, FComponents.size()});
  auto done = ScopeExit([&] {
    // Walks nest when a handler sends another notification through this owner, and the innermost
    // is popped first.
    GV_ASSERT(FWalks.size() == walk + 1);
    FWalks.pop_back();
  });
  while (FWalks[walk].Next < FWalks[walk].End) FComponents[FWalks[walk].Next++]->Notification(AComponent, Operation);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  // Null and self are ignored. The link is stored on both sides, with no duplicates, but only this
  // component gets csFreeNotification.
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
      AComponent->FFreeNotifies.end())
    AComponent->FFreeNotifies.push_back(this);
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  SetComponentState(csDesigning, Value);
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::SetLoading(bool Value) {
  // csReading is set together with csLoading. Loaded clears only csLoading, so csReading stays
  // until SetLoading(false).
  SetComponentState(csLoading, Value);
  SetComponentState(csReading, Value);
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::SetComponentState(TComponentStateItem Item, bool On) {
  if (On) FComponentState.Include(Item);
  else FComponentState.Exclude(Item);
}

std::string TComponent::ClassName() const { return TObject::ClassName(); }

}  // namespace vcl
