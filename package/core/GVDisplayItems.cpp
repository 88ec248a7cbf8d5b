// Display items: the placement of plan items into cells and lanes of a container.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <utility>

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

// The cells of a group member while its lanes are found.
struct TSpan {
  int Start = 0, End = 0;
  int Lane = 0, LaneEnd = 0;
};

// Values of lanes (none at first), and the lowest lane whose value is above a bound.
class TLaneValues {
public:
  void Set(int Lane, int Value) {
    while (Lane >= FLeaves) Grow();
    std::size_t i = static_cast<std::size_t>(Lane + FLeaves);
    FMax[i] = Value;
    for (i /= 2; i > 0; i /= 2) {
      const int max = std::max(FMax[2 * i], FMax[2 * i + 1]);
      if (FMax[i] == max) break;  // the nodes above keep their values too
      FMax[i] = max;
    }
  }
  // The lowest lane whose value is above Bound; -1 when there is none.
  int FirstAbove(int Bound) const {
    if (FMax[1] <= Bound) return -1;
    std::size_t i = 1;
    while (i < static_cast<std::size_t>(FLeaves)) i = FMax[2 * i] > Bound ? 2 * i : 2 * i + 1;
    return static_cast<int>(i) - FLeaves;
  }

private:
  static constexpr int NoValue = std::numeric_limits<int>::min();
  void Grow() {
    const std::size_t old = static_cast<std::size_t>(FLeaves);
    std::vector<int> values(4 * old, NoValue);
    std::copy(FMax.begin() + static_cast<std::ptrdiff_t>(old), FMax.end(),
              values.begin() + static_cast<std::ptrdiff_t>(2 * old));
    FMax.swap(values);
    FLeaves *= 2;
    for (std::size_t i = old * 2; i-- > 1;) FMax[i] = std::max(FMax[2 * i], FMax[2 * i + 1]);
  }
  int FLeaves = 1;
  std::vector<int> FMax = std::vector<int>(2, NoValue);
};

// Values at positions 0 .. N-1 (the largest Integer at first), lowered range by range, and the
// least of a range.
class TRangeMinimum {
public:
  explicit TRangeMinimum(int N) : FN(std::max(N, 1)), FMin(4 * static_cast<std::size_t>(FN), Unset) {
    FTag.assign(FMin.size(), Unset);
  }
  // Every value in First .. Last becomes at most Value.
  void Lower(int First, int Last, int Value) { Lower(1, 0, FN - 1, First, Last, Value); }
  // The least value in First .. Last.
  int Min(int First, int Last) const { return Min(1, 0, FN - 1, First, Last); }

private:
  static constexpr int Unset = std::numeric_limits<int>::max();
  void Lower(std::size_t Node, int L, int R, int First, int Last, int Value) {
    if (Last < L || R < First) return;
    FMin[Node] = std::min(FMin[Node], Value);
    if (First <= L && R <= Last) {
      FTag[Node] = std::min(FTag[Node], Value);
      return;
    }
    const int mid = L + (R - L) / 2;
    Lower(2 * Node, L, mid, First, Last, Value);
    Lower(2 * Node + 1, mid + 1, R, First, Last, Value);
  }
  int Min(std::size_t Node, int L, int R, int First, int Last) const {
    if (Last < L || R < First) return Unset;
    if (First <= L && R <= Last) return FMin[Node];
    const int mid = L + (R - L) / 2;
    return std::min({FTag[Node], Min(2 * Node, L, mid, First, Last), Min(2 * Node + 1, mid + 1, R, First, Last)});
  }
  int FN;
  std::vector<int> FMin, FTag;  // a tag lowers its whole range
};

// Lanes: each span, in order, takes the lowest lane that no earlier span holds in its cells,
// or a new lane. The order is a few runs of rising starts (all-day items, then timed ones).
// Each run is swept by start: a lane's value is the first start, from the sweep point on, of
// a span it holds (the run's span there, or the next one of the earlier runs), so a span takes
// the lowest lane whose value lies past its end. Returns the number of lanes.
int AssignLanes(std::vector<TSpan>& Spans) {
  const int n = static_cast<int>(Spans.size());
  auto at = [&](int I) -> TSpan& { return Spans[static_cast<std::size_t>(I)]; };
  constexpr int None = std::numeric_limits<int>::max();
  int lanes = 0;
  std::vector<int> held, heldFirst, next, runStart;
  for (int first = 0; first < n;) {
    int last = first + 1;
    while (last < n && at(last).Start >= at(last - 1).Start) ++last;
    // The earlier runs' spans by lane, in start order; their ends free their lanes.
    held.resize(static_cast<std::size_t>(first));
    std::iota(held.begin(), held.end(), 0);
    std::sort(held.begin(), held.end(), [&](int A, int B) {
      return at(A).Lane != at(B).Lane ? at(A).Lane < at(B).Lane : at(A).Start < at(B).Start;
    });
    const std::size_t heldLanes = static_cast<std::size_t>(lanes);
    heldFirst.assign(heldLanes + 1, 0);
    for (int i : held) ++heldFirst[static_cast<std::size_t>(at(i).Lane) + 1];
    std::partial_sum(heldFirst.begin(), heldFirst.end(), heldFirst.begin());
    next.assign(heldFirst.begin(), heldFirst.end() - 1);
    runStart.assign(heldLanes, None);
    using TEvent = std::pair<int, int>;  // (first cell after an end, lane)
    std::priority_queue<TEvent, std::vector<TEvent>, std::greater<TEvent>> ends;
    for (int i : held) ends.push({at(i).End + 1, at(i).Lane});
    auto heldStart = [&](std::size_t Lane) {
      return Lane < heldLanes && next[Lane] < heldFirst[Lane + 1] ? at(held[static_cast<std::size_t>(next[Lane])]).Start
                                                                  : None;
    };
    TLaneValues values;
    for (std::size_t l = 0; l < heldLanes; ++l) values.Set(static_cast<int>(l), heldStart(l));
    for (int pi = first; pi < last; ++pi) {
      TSpan& p = at(pi);
      while (!ends.empty() && ends.top().first <= p.Start) {
        const std::size_t l = static_cast<std::size_t>(ends.top().second);
        ends.pop();
        while (l < heldLanes && next[l] < heldFirst[l + 1] &&
               at(held[static_cast<std::size_t>(next[l])]).End < p.Start)
          ++next[l];
        runStart[l] = None;  // the lane holds no span of the run that goes on
        values.Set(static_cast<int>(l), heldStart(l));
      }
      p.Lane = values.FirstAbove(p.End);
      if (p.Lane < 0) {
        p.Lane = lanes++;
        runStart.push_back(None);
      }
      runStart[static_cast<std::size_t>(p.Lane)] = p.Start;
      values.Set(p.Lane, p.Start);
      ends.push({p.End + 1, p.Lane});
    }
    first = last;
  }
  return lanes;
}

// Widening: a span spreads over the lanes to its right up to the lowest lane above its own
// that a span meeting its cells holds, or up to Lanes. Lanes are visited from the top down,
// the cells keeping the lowest lane visited that holds them.
void WidenLanes(std::vector<TSpan>& Spans, int Lanes) {
  std::vector<int> cells;
  for (const TSpan& s : Spans) {
    cells.push_back(s.Start);
    cells.push_back(s.End);
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  auto pos = [&](int Cell) {
    return static_cast<int>(std::lower_bound(cells.begin(), cells.end(), Cell) - cells.begin());
  };
  std::vector<int> byLane(Spans.size());
  std::iota(byLane.begin(), byLane.end(), 0);
  std::sort(byLane.begin(), byLane.end(), [&](int A, int B) {
    return Spans[static_cast<std::size_t>(A)].Lane > Spans[static_cast<std::size_t>(B)].Lane;
  });
  TRangeMinimum held(static_cast<int>(cells.size()));
  for (std::size_t k = 0; k < byLane.size();) {
    std::size_t end = k;
    const int lane = Spans[static_cast<std::size_t>(byLane[k])].Lane;
    while (end < byLane.size() && Spans[static_cast<std::size_t>(byLane[end])].Lane == lane) ++end;
    for (std::size_t j = k; j < end; ++j) {
      TSpan& s = Spans[static_cast<std::size_t>(byLane[j])];
      s.LaneEnd = std::min(Lanes, held.Min(pos(s.Start), pos(s.End)));
    }
    for (std::size_t j = k; j < end; ++j) {
      const TSpan& s = Spans[static_cast<std::size_t>(byLane[j])];
      held.Lower(pos(s.Start), pos(s.End), lane);
    }
    k = end;
  }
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
  // A list already in layout order (a new cell start or duration) keeps its order as it is.
  if (!std::is_sorted(FItems.begin(), FItems.end(), DisplayItemLess))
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
  // The cells at hand, so that the scan's order is found without visiting the items again.
  std::vector<TSpan> cells(static_cast<std::size_t>(n));
  bool byStart = true;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    TGVDisplayItem* item = FItems[i];
    CalcItemCells(item);
    item->FLane = item->FLaneEnd = item->FLaneCount = 0;
    cells[i] = {item->FStartCell, item->FEndCell};
    byStart = byStart && (i == 0 || cells[i].Start >= cells[i - 1].Start);
  }
  // The scan runs over the items in StartCell order. Items of one kind keep it in the list;
  // all-day items come first, so with both kinds a timed item may come after later cells.
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  if (!byStart)
    std::stable_sort(order.begin(), order.end(), [&](int A, int B) {
      return cells[static_cast<std::size_t>(A)].Start < cells[static_cast<std::size_t>(B)].Start;
    });
  auto at = [&](int Index) -> const TSpan& {
    return cells[static_cast<std::size_t>(order[static_cast<std::size_t>(Index)])];
  };
  // The members of a group, in list order, are laid out on their own.
  auto group = [&](int First, int Last) {
    if (byStart) {
      SetGroupSpans(First, Last);
      return;
    }
    std::vector<int> members(order.begin() + First, order.begin() + Last + 1);
    std::sort(members.begin(), members.end());
    std::vector<TGVDisplayItem*> items;
    for (int i : members) items.push_back(FItems[static_cast<std::size_t>(i)]);
    LayOutGroup(items);
  };
  // Chains of items that overlap by cells form the groups.
  int first = -1, maxEnd = 0;
  for (int i = 0; i < n; ++i) {
    if (i < n - 1) {
      maxEnd = std::max(maxEnd, at(i).End);
      if (at(i + 1).Start > maxEnd) {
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
  LayOutGroup(std::vector<TGVDisplayItem*>(FItems.begin() + First, FItems.begin() + Last + 1));
}

void TGVDisplayItems::LayOutGroup(const std::vector<TGVDisplayItem*>& Group) {
  std::vector<TSpan> spans;
  spans.reserve(Group.size());
  for (const TGVDisplayItem* p : Group) spans.push_back({p->FStartCell, p->FEndCell});
  const int lanes = AssignLanes(spans);
  WidenLanes(spans, lanes);
  for (std::size_t i = 0; i < Group.size(); ++i) {
    Group[i]->FLane = spans[i].Lane;
    Group[i]->FLaneEnd = spans[i].LaneEnd;
    Group[i]->FLaneCount = lanes;
  }
}
