// Sources of plan items: the item list and its order, change delivery, planner links and the
// cache of requested ranges.
#include <algorithm>

#include "GVPlanners.h"
#include "GVInternal.h"

using vcl::TComponent;
using vcl::TDateTime;
using vcl::TObject;

namespace {

bool PlanItemLess(const TGVPlanItem* A, const TGVPlanItem* B) { return ComparePlanItems(A, B) < 0; }

// Repositioning single items costs a walk of the list each; past this many between two reads
// the next read sorts the whole list instead.
constexpr int MaxSingleMoves = 8;

// The last generation given to any source.
std::uint64_t LastGeneration = 0;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGVPlannerLink

void TGVPlannerLink::Destroy() noexcept {
  if (FSource) FSource->UnRegisterChanges(this);
  TObject::Destroy();
}

void TGVPlannerLink::Change() {
  if (OnChange) OnChange(FSource);
}

void TGVPlannerLink::ItemFreed(TGVPlanItem* Item) {
  if (OnItemFreed) OnItemFreed(FSource, Item);
}

// ---------------------------------------------------------------------------------------------
// TGVCustomSource: life

void TGVCustomSource::Create(TComponent* AOwner) {
  TComponent::Create(AOwner);
  FImageChangeLink = vcl::New<vcl::TChangeLink>();
  FImageChangeLink->OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
  FItemClass = TGVPlanItemClass::Of<TGVPlanItem>();
  Touch();
}

void TGVCustomSource::Destroy() noexcept {
  FLinksClosed = true;
  for (TGVPlannerLink* link : FLinks.Snapshot()) link->FSource = nullptr;
  FLinks.Clear();
  vcl::FreeAndNil(FImageChangeLink);
  for (TGVPlanItem* item : FItems) {
    item->FSource = nullptr;
    item->Free();
  }
  FItems.clear();
  FRequests.clear();
  TComponent::Destroy();
}

void TGVCustomSource::Notification(TComponent* AComponent, vcl::TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == vcl::opRemove && AComponent && AComponent == FImages) SetImages(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The item list. It is kept as a sorted part followed by an unsorted tail (new items, items
// whose keys changed); every read sorts the tail and merges it in first. So a bracket of N
// additions costs one sort, and a single change costs one walk of the list.

void TGVCustomSource::EnsureSorted() const {
  GV_ASSERT(FAllUnsorted || FSortedCount <= FItems.size());
  if (FAllUnsorted) {
    SortPlanItems(FItems, 0);
    for (TGVPlanItem* item : FItems) item->FUnsorted = false;
  } else if (FSortedCount < FItems.size()) {
    auto tail = FItems.begin() + static_cast<std::ptrdiff_t>(FSortedCount);
    for (auto it = tail; it != FItems.end(); ++it) (*it)->FUnsorted = false;
    if (FItems.end() - tail <= MaxSingleMoves) {
      // A few items: each goes to its place found by binary search.
      for (auto it = tail; it != FItems.end(); ++it)
        std::rotate(std::upper_bound(FItems.begin(), it, *it, PlanItemLess), it, it + 1);
    } else {
      SortPlanItems(FItems, FSortedCount);
      std::inplace_merge(FItems.begin(), tail, FItems.end(), PlanItemLess);
    }
  } else {
    return;
  }
  FAllUnsorted = false;
  FSortedCount = FItems.size();
  FPendingMoves = 0;
}

void TGVCustomSource::ItemMoved(TGVPlanItem* Item) {
  if (FAllUnsorted || Item->FUnsorted) return;
  if (FPendingMoves >= MaxSingleMoves) {
    FAllUnsorted = true;
    return;
  }
  // Taking one item out leaves the sorted part sorted; the item waits in the tail.
  auto sortedEnd = FItems.begin() + static_cast<std::ptrdiff_t>(FSortedCount);
  auto it = std::find(FItems.begin(), sortedEnd, Item);
  if (it == sortedEnd) return;
  std::rotate(it, it + 1, FItems.end());
  GV_ASSERT(FSortedCount > 0);
  --FSortedCount;
  Item->FUnsorted = true;
  ++FPendingMoves;
}

void TGVCustomSource::Detach(TGVPlanItem* Item) {
  // Searched from the end, so that emptying the list from its end is cheap.
  auto rit = std::find(FItems.rbegin(), FItems.rend(), Item);
  if (rit == FItems.rend()) return;
  std::size_t index = FItems.size() - 1 - static_cast<std::size_t>(rit - FItems.rbegin());
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(index));
  if (!FAllUnsorted && index < FSortedCount) --FSortedCount;
  GV_ASSERT(FAllUnsorted || FSortedCount <= FItems.size());
  Item->FSource = nullptr;
}

TGVPlanItem* TGVCustomSource::Items(int Index) const {
  if (Index < 0 || Index >= Count()) vcl::ListIndexError(Index);
  EnsureSorted();
  return FItems[static_cast<std::size_t>(Index)];
}

int TGVCustomSource::IndexOf(const TGVPlanItem* Item) const {
  EnsureSorted();
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TGVCustomSource::Sort() {
  FAllUnsorted = true;
  Touch();
}

template <class F> void TGVCustomSource::ForEachItemOfSnapshot(F Action) {
  EnsureSorted();
  // A handler may free items of the snapshot; those read nil and are passed over.
  const std::vector<vcl::TWeakRef<TGVPlanItem>> snapshot(FItems.begin(), FItems.end());
  for (const auto& ref : snapshot)
    if (TGVPlanItem* item = ref.Get()) Action(item);
}

// ---------------------------------------------------------------------------------------------
// Adding and removing items

TGVPlanItem* TGVCustomSource::Add() {
  TGVPlanItem* item = FItemClass.Create();
  item->FSource = this;
  item->FUnsorted = true;
  FItems.push_back(item);
  Touch();
  return item;
}

TGVPlanItem* TGVCustomSource::AddItem(const std::string& Resource, const std::string& Title,
                                      TDateTime StartTime, TDateTime EndTime, bool AllDayEvent,
                                      bool IsPrivate, vcl::TColor Color, TGVBusyStatus BusyStatus) {
  TGVPlanItem* item = Add();
  item->FResource = Resource;
  item->FTitle = Title;
  item->FStartTime = StartTime;
  item->FEndTime = EndTime;
  item->FAllDayEvent = AllDayEvent;
  item->FIsPrivate = IsPrivate;
  item->FColor = Color;
  item->FBusyStatus = BusyStatus;
  item->AcceptChanges();
  ItemChange(item);
  Changed();
  return item;
}

void TGVCustomSource::Clear() {
  if (FItems.empty()) return;
  EnsureSorted();
  auto update = vcl::UpdateGuard(this);
  // The last first: each item finds itself at the end of the list at once.
  while (!FItems.empty()) FItems.back()->Free();
}

void TGVCustomSource::Delete(int Index) { Items(Index)->Free(); }

void TGVCustomSource::DeleteItem(TGVPlanItem* Item) {
  if (!Item || Item->FSource != this) return;
  const vcl::TWeakRef<TGVPlanItem> held(Item);
  ItemDelete(Item);
  // The handler may have freed the item itself.
  if (held) Item->Free();
}

void TGVCustomSource::DeleteItem(int Index) { DeleteItem(Items(Index)); }

void TGVCustomSource::Remove(TGVPlanItem* Item) {
  if (Item && Item->FSource == this) Item->Free();
}

void TGVCustomSource::AcceptChanges() {
  for (TGVPlanItem* item : FItems) item->AcceptChanges();
}

void TGVCustomSource::Revert() {
  auto update = vcl::UpdateGuard(this);
  ForEachItemOfSnapshot([](TGVPlanItem* Item) { Item->Revert(); });
}

void TGVCustomSource::Save() {
  ForEachItemOfSnapshot([](TGVPlanItem* Item) { Item->Save(); });
}

// ---------------------------------------------------------------------------------------------
// Change delivery

void TGVCustomSource::EndUpdate() {
  GV_ASSERT(FUpdateCount >= 0);
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  if (FChangePending) Change();
}

void TGVCustomSource::Changed() {
  Touch();
  if (FUpdateCount == 0) Change();
  else FChangePending = true;
}

void TGVCustomSource::ItemGone(TGVPlanItem* Item) {
  // A planner may leave the source from its handler.
  FLinks.ForEach([Item](TGVPlannerLink* Link) { Link->ItemFreed(Item); });
  Changed();
}

void TGVCustomSource::Touch() { FGeneration = ++LastGeneration; }

vcl::TDateTime TGVCustomSource::LongestDuration() const {
  if (FLongestAt != FGeneration) {
    FLongest = 0;
    for (const TGVPlanItem* item : FItems) FLongest = std::max(FLongest, item->GetDuration());
    FLongestAt = FGeneration;
  }
  return FLongest;
}

void TGVCustomSource::Change() {
  FChangePending = false;
  // A planner may leave the source from its handler.
  FLinks.ForEach([](TGVPlannerLink* Link) { Link->Change(); });
  if (OnChange) OnChange(this);
}

void TGVCustomSource::ItemChange(TGVPlanItem* Item) {
  if (OnItemChange) OnItemChange(this, Item);
}

void TGVCustomSource::ItemDelete(TGVPlanItem* Item) {
  if (OnItemDelete) OnItemDelete(this, Item);
}

void TGVCustomSource::ItemSave(TGVPlanItem* Item) {
  if (OnItemSave) OnItemSave(this, Item);
}

void TGVCustomSource::DoRequestItems(TDateTime StartTime, TDateTime EndTime) {
  if (OnRequestItems) OnRequestItems(this, StartTime, EndTime);
}

// ---------------------------------------------------------------------------------------------
// Links and images

void TGVCustomSource::RegisterChanges(TGVPlannerLink* Link) {
  // A source being destroyed takes no links: they would point at it after it is gone.
  if (!Link || FLinksClosed) return;
  if (Link->FSource && Link->FSource != this) Link->FSource->UnRegisterChanges(Link);
  FLinks.Add(Link);
  Link->FSource = this;
}

void TGVCustomSource::UnRegisterChanges(TGVPlannerLink* Link) {
  if (!Link) return;
  if (FLinks.Remove(Link)) Link->FSource = nullptr;
}

void TGVCustomSource::SetImages(vcl::TCustomImageList* Value) {
  if (Value == FImages) return;
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink);
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink);
    FImages->FreeNotification(this);
  }
}

void TGVCustomSource::ImageListChange(TObject* Sender) {
  if (FImages && Sender == static_cast<TObject*>(FImages)) Change();
}

// ---------------------------------------------------------------------------------------------
// The request cache

void TGVCustomSource::RequestItems(TDateTime StartTime, TDateTime EndTime) {
  // A cached start or end strictly inside the range cuts it: the left piece is requested
  // first, then the rest is scanned again as a request of its own.
  for (bool cut = true; cut;) {
    cut = false;
    for (std::size_t i = 0; i < FRequests.size() && !cut; ++i) {
      const TGVRequest r = FRequests[i];
      if (r.StartTime <= StartTime && r.EndTime >= EndTime) {
        RetryFailed(StartTime, EndTime);
        return;
      }
      for (TDateTime at : {r.StartTime, r.EndTime}) {
        if (StartTime < at && at < EndTime) {
          RequestItems(StartTime, at);
          StartTime = at;
          cut = true;
          break;
        }
      }
    }
  }
  FRequests.push_back({StartTime, EndTime});
  ReadRange(StartTime, EndTime);
  MergeRequests();
}

void TGVCustomSource::RequestAllItems() {
  const std::vector<TGVRequest> ranges = FRequests;
  for (const TGVRequest& r : ranges) ReadRange(r.StartTime, r.EndTime);
}

void TGVCustomSource::ReadRange(TDateTime StartTime, TDateTime EndTime) {
  // The guards run in reverse: the marks inside the range go first, then a failed read marks
  // the range.
  auto failed = vcl::ScopeExit([this, StartTime, EndTime] { FFailed.push_back({StartTime, EndTime}); });
  auto settle = vcl::ScopeExit([this, StartTime, EndTime] {
    std::erase_if(FFailed,
                  [&](const TGVRequest& f) { return StartTime <= f.StartTime && f.EndTime <= EndTime; });
  });
  DoRequestItems(StartTime, EndTime);
  failed.Dismiss();
}

void TGVCustomSource::RetryFailed(TDateTime StartTime, TDateTime EndTime) {
  if (FFailed.empty()) return;
  // A copy: each read settles marks.
  const std::vector<TGVRequest> failed = FFailed;
  for (const TGVRequest& f : failed) {
    const bool marked = std::any_of(FFailed.begin(), FFailed.end(), [&f](const TGVRequest& g) {
      return g.StartTime == f.StartTime && g.EndTime == f.EndTime;
    });
    if (marked && f.StartTime < EndTime && StartTime < f.EndTime) ReadRange(f.StartTime, f.EndTime);
  }
}

void TGVCustomSource::MergeRequests() {
  for (std::size_t i = FRequests.size(); i-- > 1;) {
    if (FRequests[i - 1].EndTime == FRequests[i].StartTime) {
      FRequests[i - 1].EndTime = FRequests[i].EndTime;
      FRequests.erase(FRequests.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}
