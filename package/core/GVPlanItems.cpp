// Plan items and their icon lists.
#include <algorithm>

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
constexpr int IconStep = 8;
}

void TGVPlanIcons::Create() {
  FCapacity = IconStep;
  FItems.assign(IconStep, 0);
  FCount = 0;
}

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
  if (slot == Value) return;
  slot = Value;
  Change();
}

int TGVPlanIcons::Add(int Value) {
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
  std::copy(FItems.begin() + Index + 1, FItems.begin() + FCount, FItems.begin() + Index);
  --FCount;
  if (FCapacity - IconStep >= FCount && FCapacity > IconStep) {
    FCapacity -= IconStep;
    FItems.resize(static_cast<std::size_t>(FCapacity));
  }
  Change();
}

void TGVPlanIcons::Clear() {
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
  FIcons = vcl::New<TGVPlanIcons>();
  FIcons->OnChange = [this](TObject* Sender) { IconsChange(Sender); };
  FColor = vcl::clNone;
  FBusyStatus = bsBusy;
}

void TGVPlanItem::Destroy() noexcept {
  if (TGVCustomSource* source = FSource) {
    source->Detach(this);
    source->ItemGone(this);
  }
  vcl::FreeAndNil(FIcons);
  TObject::Destroy();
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
  AcceptChanges();
  FIcons->Assign(Item->FIcons);
}

void TGVPlanItem::Delete() {
  if (FSource) FSource->DeleteItem(this);
}

void TGVPlanItem::AcceptChanges() {
  FSaved.AllDayEvent = FAllDayEvent;
  FSaved.Title = FTitle;
  FSaved.EndTime = FEndTime;
  FSaved.StartTime = FStartTime;
  FSaved.Color = FColor;
  FSaved.IsPrivate = FIsPrivate;
  FSaved.Resource = FResource;
  FSaved.BusyStatus = FBusyStatus;
  FSaved.ReadOnly = FReadOnly;
  FModified = false;
}

void TGVPlanItem::Revert() {
  FAllDayEvent = FSaved.AllDayEvent;
  FTitle = FSaved.Title;
  FEndTime = FSaved.EndTime;
  FStartTime = FSaved.StartTime;
  FColor = FSaved.Color;
  FIsPrivate = FSaved.IsPrivate;
  FResource = FSaved.Resource;
  FBusyStatus = FSaved.BusyStatus;
  FReadOnly = FSaved.ReadOnly;
  Change();
  FModified = false;
}

void TGVPlanItem::Save() {
  auto revert = vcl::ScopeExit([this] { Revert(); });
  if (FSource) FSource->ItemSave(this);
  AcceptChanges();
  revert.Dismiss();
}

void TGVPlanItem::Change() {
  FModified = true;
  if (TGVCustomSource* source = FSource) {
    source->ItemMoved(this);
    source->ItemChange(this);
    source->Changed();
  }
}

void TGVPlanItem::MoveBy(TDateTime Delta) {
  if (Delta == 0) return;
  FStartTime += Delta;
  FEndTime += Delta;
  Change();
}

void TGVPlanItem::IconsChange(TObject*) { Change(); }

namespace {
// Stores Value and reports whether it differed.
template <class T> bool Store(T& Field, const T& Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}
}  // namespace

void TGVPlanItem::SetAllDayEvent(bool Value) {
  if (Store(FAllDayEvent, Value)) Change();
}

void TGVPlanItem::SetTitle(const std::string& Value) {
  if (Store(FTitle, Value)) Change();
}

void TGVPlanItem::SetColor(TColor Value) {
  if (Store(FColor, Value)) Change();
}

void TGVPlanItem::SetIsPrivate(bool Value) {
  if (Store(FIsPrivate, Value)) Change();
}

void TGVPlanItem::SetResource(const std::string& Value) {
  if (Store(FResource, Value)) Change();
}

void TGVPlanItem::SetBusyStatus(TGVBusyStatus Value) {
  if (Store(FBusyStatus, Value)) Change();
}

void TGVPlanItem::SetReadOnly(bool Value) {
  if (Store(FReadOnly, Value)) Change();
}

void TGVPlanItem::SetStartTime(TDateTime Value) {
  if (Value == FStartTime) return;
  FStartTime = Value;
  if (FEndTime < FStartTime) FEndTime = FStartTime;
  Change();
}

void TGVPlanItem::SetEndTime(TDateTime Value) {
  if (Value == FEndTime) return;
  if (Value < FStartTime) throw Exception(SEndTimeError);
  FEndTime = Value;
  Change();
}

void TGVPlanItem::SetIcons(const TGVPlanIcons* Value) { FIcons->Assign(Value); }
