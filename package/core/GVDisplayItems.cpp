// Display items: the placement of plan items into cells and lanes of a container.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "GVConsts.h"
#include "GVPlanners.h"
#include "GVInternal.h"

using vcl::TDateTime;
using vcl::TObject;

namespace {

// One millisecond: the tolerance of the cell mapping.
constexpr TDateTime OneMSec = 1.0 / 86400000.0;

// Positions in cell units are kept within +-2^30 cells, so that cell indexes, their
// differences and the cell one past an end stay well inside an Integer. Not a number counts 0.
constexpr double MaxCellPos = 1073741824.0;

double CellPos(double X) {
  if (std::isnan(X)) return 0;
  return std::clamp(X, -MaxCellPos, MaxCellPos);
}

int CellOf(double X) { return static_cast<int>(std::floor(CellPos(X))); }

bool DisplayItemLess(const TGVDisplayItem* A, const TGVDisplayItem* B) { return CompareDisplayItems(A, B) < 0; }

// Whether lanes LeftA .. RightA-1 over A's cells meet the lanes and cells B occupies.
bool Overlap(int LeftA, int RightA, const TGVDisplayItem* A, const TGVDisplayItem* B) {
  return std::max(LeftA, B->Lane()) < std::min(RightA, B->LaneEnd()) &&
         std::max(A->StartCell(), B->StartCell()) < std::min(A->EndCell(), B->EndCell()) + 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGVDisplayItem

void TGVDisplayItem::Create(TGVDisplayItems* AOwner, TGVPlanItem* APlanItem, TDateTime AOffset) {
  FOwner = AOwner;
  FPlanItem = APlanItem;
  FOffset = AOffset;
  if (FOwner) FOwner->FItems.push_back(this);
  Change();
}

void TGVDisplayItem::Destroy() noexcept {
  if (FOwner) {
    auto& list = FOwner->FItems;
    auto rit = std::find(list.rbegin(), list.rend(), this);
    if (rit != list.rend()) list.erase(std::next(rit).base());
  }
  Change();
  TObject::Destroy();
}

void TGVDisplayItem::Change() {
  if (FOwner) FOwner->Change(this);
}

// ---------------------------------------------------------------------------------------------
// TGVDisplayItems

void TGVDisplayItems::Create() {
  FCellStart = 0;
  FCellDuration = 1.0;
}

void TGVDisplayItems::Destroy() noexcept {
  Clear();
  TObject::Destroy();
}

TGVDisplayItem* TGVDisplayItems::Items(int Index) const {
  if (Index < 0 || Index >= Count()) vcl::ListIndexError(Index);
  return FItems[static_cast<std::size_t>(Index)];
}

TGVDisplayItem* TGVDisplayItems::Add(TGVPlanItem* PlanItem, TDateTime Offset) {
  return vcl::New<TGVDisplayItem>(this, PlanItem, Offset);
}

void TGVDisplayItems::EndUpdate() {
  GV_ASSERT(FUpdateCount >= 0);
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) Change(nullptr);
}

void TGVDisplayItems::Clear() {
  if (FItems.empty()) return;
  // Freed from the end: each item finds itself at once.
  auto update = vcl::UpdateGuard(this);
  while (!FItems.empty()) FItems.back()->Free();
}

void TGVDisplayItems::Delete(int Index) { Items(Index)->Free(); }

void TGVDisplayItems::Remove(TGVDisplayItem* Item) {
  if (Item && Item->FOwner == this) Item->Free();
}

void TGVDisplayItems::SetCellStart(TDateTime Value) {
  if (Value == FCellStart) return;
  FCellStart = Value;
  Change(nullptr);
}

void TGVDisplayItems::SetCellDuration(TDateTime Value) {
  if (Value == FCellDuration) return;
  if (!(Value > 0)) throw vcl::Exception(SCellDurationError);
  FCellDuration = Value;
  Change(nullptr);
}

void TGVDisplayItems::Change(TGVDisplayItem*) {
  if (FUpdateCount != 0) return;
  std::sort(FItems.begin(), FItems.end(), DisplayItemLess);
  CalculateSpans();
}

void TGVDisplayItems::CalcItemCells(TGVDisplayItem* Item) const {
  TDateTime s = Item->FOffset, e = Item->FOffset;
  if (const TGVPlanItem* p = Item->FPlanItem) {
    s += p->StartTime();
    e += p->EndTime();
  }
  const TDateTime cs = FCellStart, cd = FCellDuration;
  // A start less than a millisecond before a boundary counts into the next cell.
  Item->FStartCell = CellOf((s + OneMSec - cs) / cd);
  Item->FStartFraction = CellPos((s - cs) / cd) - Item->FStartCell;
  // An end on a boundary, or less than a millisecond after it, belongs to the cell before.
  Item->FEndCell = std::max(CellOf((e - (cs + OneMSec)) / cd), Item->FStartCell);
  Item->FEndFraction = CellPos((e - cs) / cd) - Item->FEndCell;
  if (std::fabs(Item->FEndFraction) < OneMSec && Item->FEndCell > Item->FStartCell) {
    Item->FEndFraction = 1.0;
    --Item->FEndCell;
  }
}

void TGVDisplayItems::CalculateSpans() {
  const int n = Count();
  bool byStart = true;
  for (int i = 0; i < n; ++i) {
    TGVDisplayItem* item = FItems[static_cast<std::size_t>(i)];
    CalcItemCells(item);
    item->FLane = item->FLaneEnd = item->FLaneCount = 0;
    byStart = byStart && (i == 0 || item->FStartCell >= FItems[static_cast<std::size_t>(i) - 1]->FStartCell);
  }
  // The scan runs over the items in StartCell order. Items of one kind keep it in the list;
  // all-day items come first, so with both kinds a timed item may come after later cells.
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  if (!byStart)
    std::stable_sort(order.begin(), order.end(), [this](int A, int B) {
      return FItems[static_cast<std::size_t>(A)]->FStartCell < FItems[static_cast<std::size_t>(B)]->FStartCell;
    });
  auto at = [&](int Index) { return FItems[static_cast<std::size_t>(order[static_cast<std::size_t>(Index)])]; };
  // The members of a group, in list order, are laid out on their own. Out of StartCell order
  // a member may come before an earlier one's cells: lanes are then tested on both sides.
  auto group = [&](int First, int Last) {
    if (byStart) {
      SetGroupSpans(First, Last);
      return;
    }
    std::vector<int> members(order.begin() + First, order.begin() + Last + 1);
    std::sort(members.begin(), members.end());
    std::vector<TGVDisplayItem*> items;
    for (int i : members) items.push_back(FItems[static_cast<std::size_t>(i)]);
    LayOutGroup(items, true);
  };
  // Chains of items that overlap by cells form the groups.
  int first = -1, maxEnd = 0;
  for (int i = 0; i < n; ++i) {
    if (i < n - 1) {
      maxEnd = std::max(maxEnd, at(i)->FEndCell);
      if (at(i + 1)->FStartCell > maxEnd) {
        if (first >= 0) {
          group(first, i);
          first = -1;
          maxEnd = 0;
        }
      } else if (first < 0) {
        first = i;
      }
    } else if (first >= 0) {
      group(first, i);
    }
  }
}

void TGVDisplayItems::SetGroupSpans(int First, int Last) {
  if (Last < First) return;
  First = std::max(First, 0);
  Last = std::min(Last, Count() - 1);
  if (Last < First) return;
  LayOutGroup(std::vector<TGVDisplayItem*>(FItems.begin() + First, FItems.begin() + Last + 1), false);
}

void TGVDisplayItems::LayOutGroup(const std::vector<TGVDisplayItem*>& Group, bool BothSides) {
  const std::size_t n = Group.size();
  // Lanes: each item takes the lowest lane that no earlier member still occupies at its start
  // (with BothSides: that no earlier member occupies in the item's cells).
  int max = 0;
  for (std::size_t pi = 0; pi < n; ++pi) {
    TGVDisplayItem* p = Group[pi];
    p->FLane = max;
    for (int lane = max - 1; lane >= 0; --lane) {
      bool taken = false;
      for (std::size_t qi = pi; qi-- > 0 && !taken;) {
        const TGVDisplayItem* q = Group[qi];
        taken = q->FLane == lane && q->FEndCell >= p->FStartCell && (!BothSides || q->FStartCell <= p->FEndCell);
      }
      if (!taken) p->FLane = lane;
    }
    p->FLaneEnd = p->FLane + 1;
    max = std::max(max, p->FLaneEnd);
  }
  // Widening: each item spreads over the lanes to its right while they stay free beside it.
  for (std::size_t pi = 0; pi < n; ++pi) {
    TGVDisplayItem* p = Group[pi];
    p->FLaneCount = max;
    for (int right = p->FLaneEnd + 1; right <= max; ++right) {
      bool hit = false;
      for (std::size_t qi = 0; qi < n && !hit; ++qi)
        hit = qi != pi && Overlap(p->FLane, right, p, Group[qi]);
      if (hit) break;
      p->FLaneEnd = right;
    }
  }
}
