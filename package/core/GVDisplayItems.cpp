// Display items: the placement of plan items into cells and lanes of a container.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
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

// The cells of an item while its lanes are found.
struct TSpan {
  int Start = 0, End = 0;
  int Lane = 0, LaneEnd = 0;
};

// Values of lanes (none at first), and the lowest lane whose value is above a bound.
class TLaneValues {
public:
  void Clear() {
    FLeaves = 1;
    FMax.assign(2, NoValue);
  }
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
  // Twice the lanes: the leaves move up one level, the nodes above them are made again.
  void Grow() {
    const std::size_t old = static_cast<std::size_t>(FLeaves);
    FMax.resize(4 * old, NoValue);
    std::copy(FMax.begin() + static_cast<std::ptrdiff_t>(old),
              FMax.begin() + static_cast<std::ptrdiff_t>(2 * old),
              FMax.begin() + static_cast<std::ptrdiff_t>(2 * old));
    FLeaves *= 2;
    for (std::size_t i = 2 * old; i-- > 1;) FMax[i] = std::max(FMax[2 * i], FMax[2 * i + 1]);
  }
  int FLeaves = 1;
  std::vector<int> FMax = std::vector<int>(2, NoValue);
};

// Values at positions 0 .. N-1 (the largest Integer at first), lowered range by range, and the
// least of a range.
class TRangeMinimum {
public:
  void Clear(int N) {
    FN = std::max(N, 1);
    FMin.assign(4 * static_cast<std::size_t>(FN), Unset);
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
    return std::min(
        {FTag[Node], Min(2 * Node, L, mid, First, Last), Min(2 * Node + 1, mid + 1, R, First, Last)});
  }
  int FN = 1;
  std::vector<int> FMin, FTag;  // a tag lowers its whole range
};

// The working memory of the layout, kept from one layout to the next, so that laying a large
// container out again allocates nothing. A layout calls out to nothing that could lay out
// another container, so one per thread serves every container.
struct TLaneWork {
  std::vector<TSpan> Cells;  // every item's cells, in list order
  std::vector<int> Order;    // the items in StartCell order
  std::vector<int> Members;  // the items of one group, in list order
  std::vector<TSpan> Spans;  // their cells and lanes
  std::vector<int> LastEnd, Held, HeldFirst, Next, RunStart, Points, ByLane;
  std::vector<std::pair<int, int>> Ends;
  TLaneValues Values;
  TRangeMinimum Lowest;
};

// The calling thread's working memory of the layout.
TLaneWork& LaneWork() {
  thread_local TLaneWork work;
  return work;
}

// Lanes, one side tested: each of W.Spans, in order, takes the lowest lane whose earlier spans
// all end before its start, or a new lane. For spans in StartCell order that is the lowest
// lane no earlier span holds in its cells. Returns the number of lanes.
int LanesByEnds(TLaneWork& W) {
  int lanes = 0;
  W.LastEnd.clear();
  W.Values.Clear();
  for (TSpan& p : W.Spans) {
    p.Lane = W.Values.FirstAbove(-p.Start);  // a lane's value: minus its last end
    if (p.Lane < 0) {
      p.Lane = lanes++;
      W.LastEnd.push_back(p.End);
    }
    int& last = W.LastEnd[static_cast<std::size_t>(p.Lane)];
    last = std::max(last, p.End);
    W.Values.Set(p.Lane, -last);
  }
  return lanes;
}

// Lanes, both sides tested: each of W.Spans, in order, takes the lowest lane that no earlier
// span holds in its cells, or a new lane. The order is a few runs of rising starts (all-day
// items, then timed ones). Each run is swept by start: a lane's value is the first start,
// from the sweep point on, of a span it holds (the run's span there, or the next one of the
// earlier runs), so a span takes the lowest lane whose value lies past its end. Returns the
// number of lanes.
int LanesByCells(TLaneWork& W) {
  std::vector<TSpan>& spans = W.Spans;
  const int n = static_cast<int>(spans.size());
  auto at = [&](int I) -> TSpan& { return spans[static_cast<std::size_t>(I)]; };
  constexpr int None = std::numeric_limits<int>::max();
  // (first cell after an end, lane), the earliest on top
  auto later = [](const std::pair<int, int>& A, const std::pair<int, int>& B) { return A > B; };
  int lanes = 0;
  for (int first = 0; first < n;) {
    int last = first + 1;
    while (last < n && at(last).Start >= at(last - 1).Start) ++last;
    // The earlier runs' spans by lane, in start order; their ends free their lanes.
    W.Held.resize(static_cast<std::size_t>(first));
    std::iota(W.Held.begin(), W.Held.end(), 0);
    std::sort(W.Held.begin(), W.Held.end(), [&](int A, int B) {
      return at(A).Lane != at(B).Lane ? at(A).Lane < at(B).Lane : at(A).Start < at(B).Start;
    });
    const std::size_t heldLanes = static_cast<std::size_t>(lanes);
    W.HeldFirst.assign(heldLanes + 1, 0);
    for (int i : W.Held) ++W.HeldFirst[static_cast<std::size_t>(at(i).Lane) + 1];
    std::partial_sum(W.HeldFirst.begin(), W.HeldFirst.end(), W.HeldFirst.begin());
    W.Next.assign(W.HeldFirst.begin(), W.HeldFirst.end() - 1);
    W.RunStart.assign(heldLanes, None);
    W.Ends.clear();
    for (int i : W.Held) W.Ends.push_back({at(i).End + 1, at(i).Lane});
    std::make_heap(W.Ends.begin(), W.Ends.end(), later);
    auto heldStart = [&](std::size_t Lane) {
      return Lane < heldLanes && W.Next[Lane] < W.HeldFirst[Lane + 1]
                 ? at(W.Held[static_cast<std::size_t>(W.Next[Lane])]).Start
                 : None;
    };
    W.Values.Clear();
    for (std::size_t l = 0; l < heldLanes; ++l) W.Values.Set(static_cast<int>(l), heldStart(l));
    for (int pi = first; pi < last; ++pi) {
      TSpan& p = at(pi);
      while (!W.Ends.empty() && W.Ends.front().first <= p.Start) {
        const std::size_t l = static_cast<std::size_t>(W.Ends.front().second);
        std::pop_heap(W.Ends.begin(), W.Ends.end(), later);
        W.Ends.pop_back();
        while (l < heldLanes && W.Next[l] < W.HeldFirst[l + 1] &&
               at(W.Held[static_cast<std::size_t>(W.Next[l])]).End < p.Start)
          ++W.Next[l];
        W.RunStart[l] = None;  // the lane holds no span of the run that goes on
        W.Values.Set(static_cast<int>(l), heldStart(l));
      }
      p.Lane = W.Values.FirstAbove(p.End);
      if (p.Lane < 0) {
        p.Lane = lanes++;
        W.RunStart.push_back(None);
      }
      W.RunStart[static_cast<std::size_t>(p.Lane)] = p.Start;
      W.Values.Set(p.Lane, p.Start);
      W.Ends.push_back({p.End + 1, p.Lane});
      std::push_heap(W.Ends.begin(), W.Ends.end(), later);
    }
    first = last;
  }
  return lanes;
}

// Up to this many spans, comparing every pair widens faster than the tree below.
constexpr std::size_t PairwiseSpans = 192;

// Widening: each of W.Spans spreads over the lanes to its right up to the lowest lane above
// its own that a span meeting its cells holds, or up to Lanes. Lanes are visited from the top
// down, the cells keeping the lowest lane visited that holds them; a small group compares
// every pair instead (a span whose end comes before its start meets no cell).
void WidenLanes(TLaneWork& W, int Lanes) {
  std::vector<TSpan>& spans = W.Spans;
  if (spans.size() <= PairwiseSpans) {
    for (TSpan& a : spans) {
      int end = Lanes;
      if (a.Start <= a.End)
        for (const TSpan& b : spans)
          if (b.Lane > a.Lane && b.Lane < end && b.Start <= b.End && b.Start <= a.End && a.Start <= b.End)
            end = b.Lane;
      a.LaneEnd = end;
    }
    return;
  }
  W.Points.clear();
  for (const TSpan& s : spans) {
    W.Points.push_back(s.Start);
    W.Points.push_back(s.End);
  }
  std::sort(W.Points.begin(), W.Points.end());
  W.Points.erase(std::unique(W.Points.begin(), W.Points.end()), W.Points.end());
  auto pos = [&](int Cell) {
    return static_cast<int>(std::lower_bound(W.Points.begin(), W.Points.end(), Cell) - W.Points.begin());
  };
  W.ByLane.resize(spans.size());
  std::iota(W.ByLane.begin(), W.ByLane.end(), 0);
  auto span = [&](std::size_t K) -> TSpan& { return spans[static_cast<std::size_t>(W.ByLane[K])]; };
  std::sort(W.ByLane.begin(), W.ByLane.end(), [&](int A, int B) {
    return spans[static_cast<std::size_t>(A)].Lane > spans[static_cast<std::size_t>(B)].Lane;
  });
  W.Lowest.Clear(static_cast<int>(W.Points.size()));
  for (std::size_t k = 0; k < W.ByLane.size();) {
    std::size_t end = k;
    const int lane = span(k).Lane;
    while (end < W.ByLane.size() && span(end).Lane == lane) ++end;
    for (std::size_t j = k; j < end; ++j)
      span(j).LaneEnd = std::min(Lanes, W.Lowest.Min(pos(span(j).Start), pos(span(j).End)));
    for (std::size_t j = k; j < end; ++j) W.Lowest.Lower(pos(span(j).Start), pos(span(j).End), lane);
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
  TLaneWork& w = LaneWork();
  const std::size_t n = FItems.size();
  // The cells at hand, so that the scan's order is found without visiting the items again.
  w.Cells.resize(n);
  bool byStart = true;
  for (std::size_t i = 0; i < n; ++i) {
    TGVDisplayItem* item = FItems[i];
    CalcItemCells(item);
    item->FLane = item->FLaneEnd = item->FLaneCount = 0;
    w.Cells[i] = {item->FStartCell, item->FEndCell};
    byStart = byStart && (i == 0 || w.Cells[i].Start >= w.Cells[i - 1].Start);
  }
  // The scan runs over the items in StartCell order. Items of one kind keep it in the list;
  // all-day items come first, so with both kinds a timed item may come after later cells.
  w.Order.resize(n);
  std::iota(w.Order.begin(), w.Order.end(), 0);
  if (!byStart)
    std::stable_sort(w.Order.begin(), w.Order.end(), [&](int A, int B) {
      return w.Cells[static_cast<std::size_t>(A)].Start < w.Cells[static_cast<std::size_t>(B)].Start;
    });
  auto at = [&](std::size_t K) -> const TSpan& { return w.Cells[static_cast<std::size_t>(w.Order[K])]; };
  // The members of a group, in list order, are laid out on their own.
  auto group = [&](std::size_t First, std::size_t Last) {
    w.Members.assign(w.Order.begin() + static_cast<std::ptrdiff_t>(First),
                     w.Order.begin() + static_cast<std::ptrdiff_t>(Last) + 1);
    if (!byStart) std::sort(w.Members.begin(), w.Members.end());
    LayOutGroup(w.Members, !byStart);
  };
  // Chains of items that overlap by cells form the groups. Cells before the first one are
  // below 0: the last end seen starts below every cell.
  constexpr int NoEnd = std::numeric_limits<int>::min();
  std::ptrdiff_t first = -1;
  int maxEnd = NoEnd;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 1 < n) {
      maxEnd = std::max(maxEnd, at(i).End);
      if (at(i + 1).Start > maxEnd) {
        if (first >= 0) {
          group(static_cast<std::size_t>(first), i);
          first = -1;
          maxEnd = NoEnd;
        }
      } else if (first < 0) {
        first = static_cast<std::ptrdiff_t>(i);
      }
    } else if (first >= 0) {
      group(static_cast<std::size_t>(first), i);
    }
  }
}

void TGVDisplayItems::SetGroupSpans(int First, int Last) {
  if (Last < First) return;
  First = std::max(First, 0);
  Last = std::min(Last, Count() - 1);
  if (Last < First) return;
  std::vector<int>& members = LaneWork().Members;
  members.resize(static_cast<std::size_t>(Last - First + 1));
  std::iota(members.begin(), members.end(), First);
  LayOutGroup(members, false);
}

void TGVDisplayItems::LayOutGroup(const std::vector<int>& Members, bool BothSides) {
  TLaneWork& w = LaneWork();
  w.Spans.clear();
  for (int i : Members) {
    const TGVDisplayItem* p = FItems[static_cast<std::size_t>(i)];
    w.Spans.push_back({p->FStartCell, p->FEndCell});
  }
  const int lanes = BothSides ? LanesByCells(w) : LanesByEnds(w);
  WidenLanes(w, lanes);
  for (std::size_t k = 0; k < Members.size(); ++k) {
    TGVDisplayItem* p = FItems[static_cast<std::size_t>(Members[k])];
    p->FLane = w.Spans[k].Lane;
    p->FLaneEnd = w.Spans[k].LaneEnd;
    p->FLaneCount = lanes;
  }
}
