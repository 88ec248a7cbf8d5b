// Plan items and their icon lists.
#include <algorithm>
#include <utility>

#include "GVConsts.h"
#include "GVPlanners.h"
#include "rtl/Lifetime.h"

using vcl::Exception;
using vcl::TColor;
using vcl::TDateTime;
using vcl::TObject;

// ---------------------------------------------------------------------------------------------
// TGVPlanIcons

namespace {
// Step by which icon storage grows and shrinks; capacity starts at one step and stays a multiple
// of it while only Add and Delete resize it.
constexpr int IconStep = 8;
}

// An empty list still holds one step of zeroed slots, so the first eight Adds never resize.
void TGVPlanIcons::Create() {
  FCapacity = IconStep;
  FItems.assign(IconStep, 0);
  FCount = 0;
}

// SetItem and Delete call this before touching anything, so an index outside 0..Count-1 raises and
// leaves the list as it was.
void TGVPlanIcons::Check(int Index) const {
  if (Index < 0 || Index >= FCount) vcl::ListIndexError(Index);
}

int TGVPlanIcons::Items(int Index) const {
  Check(Index);
  return FItems[static_cast<std::size_t>(Index)];
}

void TGVPlanIcons::SetItem(int Index, int Value) {
  Check(Index);
  int& slot = FItems[static_cast<std::size_t>(Index)];
  // Storing the same value again sends no notification, so the owning item is not marked modified.
  if (slot == Value) return;
  slot = Value;
  Change();
}

int TGVPlanIcons::Add(int Value) {
  // A full list grows by one step: the ninth Add takes capacity from 8 to 16, the new slots
  // zeroed.
  if (FCount == FCapacity) {
    FCapacity += IconStep;
    FItems.resize(static_cast<std::size_t>(FCapacity), 0);
  }
  FItems[static_cast<std::size_t>(FCount)] = Value;
  ++FCount;
  Change();
  return FCount - 1;
}

void TGVPlanIcons::Delete(int Index) {
  Check(Index);
  // Shifts the tail left over the removed slot; slots past the new count keep stale values.
  std::copy(FItems.begin() + Index + 1, FItems.begin() + FCount, FItems.begin() + Index);
  --FCount;
  // Shrinks by one step once the count fits a step lower, never below one step: capacity 16 with
  // count falling from 9 to 8 gives 16 - 8 >= 8, so capacity becomes 8.
  if (FCapacity - IconStep >= FCount && FCapacity > IconStep) {
    FCapacity -= IconStep;
    FItems.resize(static_cast<std::size_t>(FCapacity));
  }
  Change();
}

void TGVPlanIcons::Clear() {
  // Clearing an empty list does not notify; capacity and storage are kept either way.
  if (FCount == 0) return;
  FCount = 0;
  Change();
}

void TGVPlanIcons::Assign(const TGVPlanIcons* Source) {
  if (!Source) return;
  FCapacity = Source->FCapacity;
  FItems = Source->FItems;
  FCount = Source->FCount;
  Change();
}

void TGVPlanIcons::Change() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TGVPlanItem

void TGVPlanItem::Create() {
  FColor = vcl::clNone;
  FBusyStatus = bsBusy;
}

void TGVPlanItem::Destroy() noexcept {
  // The item leaves the source's list before ItemGone, so links hear of it only once no read of
  // the source can return it.
  if (TGVCustomSource* source = FSource) {
    source->Detach(this);
    source->ItemGone(this);
  }
  FExtras.reset();
  TObject::Destroy();
}

TGVPlanItem::TExtras& TGVPlanItem::Extras() const {
  // Made on first use; FExtras is mutable so const readers such as Icons can create it.
  if (!FExtras) FExtras = std::make_unique<TExtras>();
  return *FExtras;
}

TGVPlanIcons* TGVPlanItem::Icons() const {
  TExtras& extras = Extras();
  if (!extras.Icons) {
    extras.Icons.Reset(vcl::New<TGVPlanIcons>());
    // Icons is const, but the handler must reach the item's non-const Change.
    auto* self = const_cast<TGVPlanItem*>(this);
    extras.Icons->OnChange = [self](TObject* Sender) { self->IconsChange(Sender); };
  }
  return extras.Icons.Get();
}

void TGVPlanItem::Assign(TGVPlanItem* Item) {
  if (!Item) return;
  FAllDayEvent = Item->FAllDayEvent;
  FTitle = Item->FTitle;
  FEndTime = Item->FEndTime;
  FStartTime = Item->FStartTime;
  FColor = Item->FColor;
  FIsPrivate = Item->FIsPrivate;
  FResource = Item->FResource;
  FBusyStatus = Item->FBusyStatus;
  FReadOnly = Item->FReadOnly;
  // The copied values become the accepted baseline; the icon step below runs after it, and its
  // Change notifies the source and leaves Modified set.
  AcceptChanges();
  // Two lists never made are alike: only the notification of taking the other's over is left.
  bool icons = (FExtras && FExtras->Icons) || (Item->FExtras && Item->FExtras->Icons);
  // Item->Icons() makes the other item's list when only this one has a list.
  if (icons) Icons()->Assign(Item->Icons());
  else IconsChange(nullptr);
}

void TGVPlanItem::Delete() {
  if (FSource) FSource->DeleteItem(this);
}

TGVPlanItem::TSaved TGVPlanItem::SavedValues() const {
  // Before any AcceptChanges the defaults are returned; after it, with no revert copy, the current
  // values are the accepted ones.
  if (FExtras && FExtras->Saved) return *FExtras->Saved;
  if (!FAccepted) return TSaved();
  return {FAllDayEvent, FTitle, FEndTime, FStartTime, FColor, FIsPrivate, FResource, FBusyStatus, FReadOnly};
}

void TGVPlanItem::KeepSaved() {
  // Only the first change after an accept keeps a copy, so the copy holds the accepted values, not
  // intermediate ones.
  if (FAccepted && !(FExtras && FExtras->Saved)) Extras().Saved = std::make_unique<TSaved>(SavedValues());
}

void TGVPlanItem::DropSaved() {
  // With no icon list the whole extras block goes, not just the copy.
  if (FExtras && !FExtras->Icons) FExtras.reset();
  else if (FExtras) FExtras->Saved.reset();
}

void TGVPlanItem::AcceptChanges() {
  DropSaved();
  FAccepted = true;
  FModified = false;
}

void TGVPlanItem::Revert() {
  // Values are taken out before DropSaved frees the copy they come from.
  TSaved saved = SavedValues();
  FAllDayEvent = saved.AllDayEvent;
  FTitle = std::move(saved.Title);
  FEndTime = saved.EndTime;
  FStartTime = saved.StartTime;
  FColor = saved.Color;
  FIsPrivate = saved.IsPrivate;
  FResource = std::move(saved.Resource);
  FBusyStatus = saved.BusyStatus;
  FReadOnly = saved.ReadOnly;
  // The values are the saved ones again: the copy is not needed until the next change.
  DropSaved();
  Change();
  // Cleared after Change, which sets it, so a reverted item ends unmodified while its source still
  // hears of the change.
  FModified = false;
}

void TGVPlanItem::Save() {
  // If ItemSave or AcceptChanges raises, the guard reverts the values and the error goes on;
  // Dismiss keeps them on success.
  auto revert = vcl::ScopeExit([this] { Revert(); });
  if (FSource) FSource->ItemSave(this);
  AcceptChanges();
  revert.Dismiss();
}

void TGVPlanItem::Change() {
  FModified = true;
  if (TGVCustomSource* source = FSource) {
    // Re-positions the item first, so OnItemChange handlers read the source in order.
    source->ItemMoved(this);
    source->ItemChange(this);
    source->Changed();
  }
}

template <class F> void TGVPlanItem::ChangeValue(bool Differs, F Store) {
  if (!Differs) return;
  KeepSaved();
  Store();
  Change();
}

void TGVPlanItem::MoveBy(TDateTime Delta) {
  // A zero delta changes nothing; otherwise both ends move and the duration is kept.
  ChangeValue(Delta != 0, [&] {
    FStartTime += Delta;
    FEndTime += Delta;
  });
}

void TGVPlanItem::IconsChange(TObject*) { Change(); }

void TGVPlanItem::SetAllDayEvent(bool Value) {
  ChangeValue(FAllDayEvent != Value, [&] { FAllDayEvent = Value; });
}

void TGVPlanItem::SetTitle(const std::string& Value) {
  ChangeValue(FTitle != Value, [&] { FTitle = Value; });
}

void TGVPlanItem::SetTitle(std::string&& Value) {
  ChangeValue(FTitle != Value, [&] { FTitle = std::move(Value); });
}

void TGVPlanItem::SetColor(TColor Value) {
  ChangeValue(FColor != Value, [&] { FColor = Value; });
}

void TGVPlanItem::SetIsPrivate(bool Value) {
  ChangeValue(FIsPrivate != Value, [&] { FIsPrivate = Value; });
}

void TGVPlanItem::SetResource(const std::string& Value) {
  ChangeValue(FResource != Value, [&] { FResource = Value; });
}

void TGVPlanItem::SetBusyStatus(TGVBusyStatus Value) {
  ChangeValue(FBusyStatus != Value, [&] { FBusyStatus = Value; });
}

void TGVPlanItem::SetReadOnly(bool Value) {
  ChangeValue(FReadOnly != Value, [&] { FReadOnly = Value; });
}

void TGVPlanItem::SetStartTime(TDateTime Value) {
  ChangeValue(Value != FStartTime, [&] {
    FStartTime = Value;
    // Start 10:00, end 11:00, new start 12:00: the end becomes 12:00, leaving a zero duration.
    if (FEndTime < FStartTime) FEndTime = FStartTime;
  });
}

void TGVPlanItem::SetEndTime(TDateTime Value) {
  // An unchanged end returns before the order check; an earlier end raises before any value or
  // revert copy changes.
  if (Value == FEndTime) return;
  if (Value < FStartTime) throw Exception(SEndTimeError);
  ChangeValue(true, [&] { FEndTime = Value; });
}

void TGVPlanItem::SetIcons(const TGVPlanIcons* Value) {
  if (Value) Icons()->Assign(Value);
}
