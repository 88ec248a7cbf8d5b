// The sort orders of a source's items and of a container's display items.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "GVInternal.h"

using vcl::TDateTime;

namespace {

// Exact comparison of two date-times. A value that is not a number sorts after every number,
// so that the order stays a strict weak ordering whatever the items hold.
int CompareTimes(TDateTime A, TDateTime B) {
  if (A < B) return -1;
  if (A > B) return 1;
  bool nanA = A != A, nanB = B != B;
  return nanA == nanB ? 0 : (nanA ? 1 : -1);
}

// Descending titles: the second title compared with the first, ordinal and case-sensitive.
int CompareTitlesDescending(const std::string& First, const std::string& Second) {
  int c = Second.compare(First);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int ComparePlanItems(const TGVPlanItem* A, const TGVPlanItem* B) {
  if (A == B) return 0;
  if (int c = CompareTimes(A->StartTime(), B->StartTime())) return c;
  if (int c = CompareTimes(A->EndTime(), B->EndTime())) return c;
  if (A->AllDayEvent() != B->AllDayEvent()) return A->AllDayEvent() ? -1 : 1;
  return CompareTitlesDescending(A->Title(), B->Title());
}

namespace {

// A date-time as an unsigned number in the order CompareTimes gives: both zeros alike, every
// value that is not a number alike and after all the numbers.
std::uint64_t TimeOrder(TDateTime Value) {
  if (Value != Value) return UINT64_MAX;
  if (Value == 0) Value = 0;  // -0 is 0
  std::uint64_t bits;
  std::memcpy(&bits, &Value, sizeof bits);
  return bits & (std::uint64_t(1) << 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

}  // namespace

void SortPlanItems(std::vector<TGVPlanItem*>& Items, std::size_t First) {
  struct TKey {
    std::uint64_t Start, End;
    TGVPlanItem* Item;
  };
  std::vector<TKey> keys;
  keys.reserve(Items.size() - std::min(First, Items.size()));
  for (std::size_t i = First; i < Items.size(); ++i)
    keys.push_back({TimeOrder(Items[i]->StartTime()), TimeOrder(Items[i]->EndTime()), Items[i]});
  // The same order as ComparePlanItems, on numbers that compare in one step; the items
  // themselves are read only for ties of both times.
  std::sort(keys.begin(), keys.end(), [](const TKey& A, const TKey& B) {
    if (A.Start != B.Start) return A.Start < B.Start;
    if (A.End != B.End) return A.End < B.End;
    return ComparePlanItems(A.Item, B.Item) < 0;
  });
  for (std::size_t i = 0; i < keys.size(); ++i) Items[First + i] = keys[i].Item;
}

namespace {

// The keys of a display item; one without a plan item counts as an untitled timed item that
// starts and ends at its offset.
struct TDisplayKeys {
  bool AllDay = false;
  TDateTime Start = 0;
  TDateTime End = 0;
  const std::string* Title = nullptr;
};

TDisplayKeys KeysOf(const TGVDisplayItem* Item) {
  static const std::string NoTitle;
  TDisplayKeys k;
  k.Start = k.End = Item->Offset();
  k.Title = &NoTitle;
  if (const TGVPlanItem* p = Item->PlanItem()) {
    k.AllDay = p->AllDayEvent();
    k.Start = p->StartTime() + Item->Offset();
    k.End = p->EndTime() + Item->Offset();
    k.Title = &p->Title();
  }
  return k;
}

}  // namespace

int CompareDisplayItems(const TGVDisplayItem* A, const TGVDisplayItem* B) {
  if (A == B) return 0;
  TDisplayKeys a = KeysOf(A), b = KeysOf(B);
  if (a.AllDay != b.AllDay) return a.AllDay ? -1 : 1;
  if (int c = CompareTimes(a.Start, b.Start)) return c;
  if (int c = CompareTimes(a.End, b.End)) return c;
  return CompareTitlesDescending(*a.Title, *b.Title);
}
