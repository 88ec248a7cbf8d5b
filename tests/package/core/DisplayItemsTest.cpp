/*
 * Tests the container that maps plan items, shifted by an offset, onto numbered cells of a set
 * start and duration, giving each a start and end cell with fractions. It lays overlapping items
 * out in side-by-side lanes and does so again when the cell duration or start really changes, on
 * removal, or at the close of the outermost BeginUpdate bracket. An item that shares no cell with
 * another gets lanes 0, 0, 0. Items that share a cell get equal lane counts and disjoint lane
 * ranges. Two random tests check the lanes against each group laid out alone and against a
 * reference layout written here.
 */
#include <cmath>
#include <limits>
#include <random>

#include "CoreFixtures.h"

using namespace vcl;

namespace {

// One millisecond in days; a day has 86,400,000 of them.
const TDateTime OneMSec = 1.0 / 86400000.0;

// A container of hourly cells from midnight, and the plan items it shows.
class DisplayItems : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    Items = New<TGVDisplayItems>();
    // Hourly cells from the default start 0, so At(9) lies in cell 9.
    Items->SetCellDuration(1.0 / 24);
  }
  void TearDown() override {
    FreeAndNil(Items);
    // Plan items are kept in Plans and freed here, after the container that refers to them.
    for (TGVPlanItem* p : Plans) p->Free();
    TGVTest::TearDown();
  }
  TGVPlanItem* Plan(const std::string& Title, TDateTime Start, TDateTime End, bool AllDay = false) {
    TGVPlanItem* p = New<TGVPlanItem>();
    p->SetTitle(Title);
    p->SetStartTime(Start);
    p->SetEndTime(End);
    p->SetAllDayEvent(AllDay);
    Plans.push_back(p);
    return p;
  }
  TGVDisplayItem* Show(const std::string& Title, TDateTime Start, TDateTime End, bool AllDay = false) {
    return Items->Add(Plan(Title, Start, End, AllDay), 0);
  }

  struct TRow {
    std::string Title;
    int StartCell, EndCell, Lane, LaneEnd, LaneCount;
    bool operator==(const TRow&) const = default;
  };
  friend void PrintTo(const TRow& r, std::ostream* os) {
    *os << r.Title << " " << r.StartCell << ".." << r.EndCell << " lane " << r.Lane << "-" << r.LaneEnd << "/" << r.LaneCount;
  }
  // One row per display item, in the container's order, which is the layout order the cases list.
  std::vector<TRow> Rows() const {
    std::vector<TRow> rows;
    for (int i = 0; i < Items->Count(); ++i) {
      TGVDisplayItem* d = Items->Items(i);
      rows.push_back({d->PlanItem()->Title(), d->StartCell(), d->EndCell(), d->Lane(), d->LaneEnd(), d->LaneCount()});
    }
    return rows;
  }

  TGVDisplayItems* Items = nullptr;
  std::vector<TGVPlanItem*> Plans;
};

}  // namespace

TEST_F(DisplayItems, GroupsAreLaidOutInLanes) {
  struct TCase {
    const char* Name;
    std::vector<std::tuple<const char*, TDateTime, TDateTime, bool>> Plans;  // added in this order
    std::vector<TRow> Rows;                                                   // in layout order
  };
  // In the first case W lies in cell 10 only, where lanes 0 and 1 are free because Y and Z end in
  // cell 9. So W takes lane 0 and widens through lane 1, stopping at lane 2, which X holds in cell
  // 10; this gives 0-2 of 3. An end exactly on a boundary stays in the cell before it, so A and B
  // touch without sharing a cell.
  const TCase cases[] = {
      {"Z Y X W",
       {{"W", At(10), At(11), false}, {"X", At(9), At(11), false}, {"Y", At(9), At(10), false}, {"Z", At(9), At(10), false}},
       {{"Z", 9, 9, 0, 1, 3}, {"Y", 9, 9, 1, 2, 3}, {"X", 9, 10, 2, 3, 3}, {"W", 10, 10, 0, 2, 3}}},
      {"touching at a boundary",
       {{"B", At(10), At(11), false}, {"A", At(9), At(10), false}},
       {{"A", 9, 9, 0, 0, 0}, {"B", 10, 10, 0, 0, 0}}},
      {"apart in time, same cell",
       {{"B", At(9, 20), At(9, 30), false}, {"A", At(9), At(9, 10), false}},
       {{"A", 9, 9, 0, 1, 2}, {"B", 9, 9, 1, 2, 2}}},
      {"all-day first: an earlier timed item in a cell of its own stays alone",
       {{"timed", At(9), At(10), false}, {"all day", At(10), At(11), true}},
       {{"all day", 10, 10, 0, 0, 0}, {"timed", 9, 9, 0, 0, 0}}},
      {"all-day first: a timed item before them counts none of their lanes",
       {{"timed", At(8), At(9), false},
        {"c", At(10), At(11), true},
        {"b", At(10), At(11), true},
        {"a", At(10), At(11), true}},
       {{"c", 10, 10, 0, 1, 3}, {"b", 10, 10, 1, 2, 3}, {"a", 10, 10, 2, 3, 3}, {"timed", 8, 8, 0, 0, 0}}},
      {"a lane freed is taken again, and no widening over a long item",
       {{"long", At(8), At(12), false}, {"a", At(8), At(9), false}, {"b", At(10), At(11), false}},
       {{"a", 8, 8, 0, 1, 2}, {"long", 8, 11, 1, 2, 2}, {"b", 10, 10, 0, 1, 2}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Layout is held back inside the bracket, so the count is checked there and the lanes only
    // after EndUpdate.
    Items->BeginUpdate();
    for (const auto& [title, start, end, allDay] : c.Plans) Show(title, start, end, allDay);
    EXPECT_EQ(Items->Count(), static_cast<int>(c.Plans.size()));
    Items->EndUpdate();
    EXPECT_EQ(Rows(), c.Rows);
    Items->Clear();
  }
}

TEST_F(DisplayItems, StartsAndEndsMapOntoCellsWithAMillisecondTolerance) {
  struct TCase {
    const char* Name;
    TDateTime Start, End;
    int StartCell;
    double StartFraction;
    int EndCell;
    double EndFraction;
  };
  // Half a millisecond in hourly cells is 0.5 / 86,400,000 × 24 ≈ 1.39e-7 of a cell, well above
  // the 1e-9 tolerance used below.
  const double halfMSecInCells = 0.5 * OneMSec * 24;
  // A start within the tolerance before a boundary goes into the next cell with a small negative
  // fraction. An end just after a boundary stays in the cell before it with a fraction just above
  // 1. An end on a boundary belongs to the cell before it, so At(1) gives cell 0 with fraction 1.
  const TCase cases[] = {
      {"one hour", At(9), At(10), 9, 0, 9, 1.0},
      {"inside cells", At(9, 30), At(11, 15), 9, 0.5, 11, 0.25},
      {"start just before a boundary", At(10) - OneMSec / 2, At(10, 30), 10, -halfMSecInCells, 10, 0.5},
      {"end just after a boundary", At(9), At(11) + OneMSec / 2, 9, 0, 10, 1.0 + halfMSecInCells},
      {"zero length on a boundary", At(10), At(10), 10, 0, 10, 0},
      {"from before the first cell", At(-2), At(1), -2, 0, 0, 1.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGVDisplayItem* d = Show("T", c.Start, c.End);
    EXPECT_EQ(d->StartCell(), c.StartCell);
    EXPECT_NEAR(d->StartFraction(), c.StartFraction, 1e-9);
    EXPECT_EQ(d->EndCell(), c.EndCell);
    EXPECT_NEAR(d->EndFraction(), c.EndFraction, 1e-9);
    if (c.StartFraction < 0) {
      EXPECT_LT(d->StartFraction(), 0);
    }
    Items->Clear();
  }
}

TEST_F(DisplayItems, AnOffsetShiftsThePlacement) {
  // An offset of three hours moves 9:00 to 12:00, so the hour lands in cell 12 and Offset reports
  // it.
  TGVDisplayItem* d = Items->Add(Plan("T", At(9), At(10)), 1.0 / 24 * 3);
  EXPECT_EQ(d->StartCell(), 12);
  EXPECT_EQ(d->EndCell(), 12);
  EXPECT_EQ(d->Offset(), 1.0 / 24 * 3);
}

TEST_F(DisplayItems, LayoutWaitsForTheOutermostBracketAndEqualValuesLayOutNothing) {
  TGVDisplayItem* d = Show("T", At(9), At(10));
  // With two nested brackets, halving the cell duration lays nothing out until the outer
  // EndUpdate; after it, 9:00 in half-hour cells is cell 18.
  Items->BeginUpdate();
  Items->BeginUpdate();
  Items->SetCellDuration(1.0 / 48);
  Items->EndUpdate();
  EXPECT_EQ(d->StartCell(), 9);
  Items->EndUpdate();
  EXPECT_EQ(d->StartCell(), 18);
  Items->EndUpdate();  // unmatched: nothing

  d->PlanItem()->SetStartTime(At(5));  // not observed by the container
  // The changed start is read only when a real change forces a layout. Setting start 0 and
  // duration 1/48 again keeps cell 18, while a start of 1:00 lays the item out again at (5 - 1) ×
  // 2 = cell 8.
  Items->SetCellStart(0);
  Items->SetCellDuration(1.0 / 48);
  EXPECT_EQ(d->StartCell(), 18);
  Items->SetCellStart(At(1));
  EXPECT_EQ(d->StartCell(), 8);
}

TEST_F(DisplayItems, ACellDurationNotAboveZeroIsRefused) {
  TGVDisplayItem* d = Show("T", At(9), At(10));
  // Zero, negative and NaN durations are all refused with the same message, and the previous
  // duration and placement stay.
  for (TDateTime bad : {0.0, -1.0 / 24, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(bad);
    try {
      Items->SetCellDuration(bad);
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Cell duration must be greater than zero");
    }
    EXPECT_EQ(Items->CellDuration(), 1.0 / 24);
    EXPECT_EQ(d->StartCell(), 9);
  }
}

TEST_F(DisplayItems, HugeCellIndexesAreClampedAndStillLaidOut) {
  // Cells of 1e-12 days put day 40000 at about 4e16 cells, past the int range, so indexes clamp to
  // ±2^30. Both far items clamp to the same cell, so they share it and take two lanes, while early
  // stays alone.
  Items->SetCellDuration(1e-12);
  Show("far", 40000, 40001);
  Show("far too", 40000, 40002);
  Show("early", -40000, -39999);
  const int limit = 1 << 30;
  EXPECT_EQ(Rows(), (std::vector<TRow>{{"early", -limit, -limit, 0, 0, 0}, {"far", limit, limit, 0, 1, 2},
                                       {"far too", limit, limit, 1, 2, 2}}));
  // A NaN cell start places every item at cell 0.
  Items->SetCellStart(std::numeric_limits<double>::quiet_NaN());
  for (int i = 0; i < Items->Count(); ++i) EXPECT_EQ(Items->Items(i)->StartCell(), 0);
}

TEST_F(DisplayItems, RemovingItemsLaysOutTheRest) {
  TGVDisplayItem* a = Show("A", At(9), At(10));
  Show("B", At(9), At(10));
  TGVDisplayItems* other = New<TGVDisplayItems>();
  // Removing an item another container holds leaves this container's count unchanged, and Delete
  // past the end throws EListError.
  other->Remove(a);  // not its item
  EXPECT_EQ(Items->Count(), 2);
  EXPECT_THROW(Items->Delete(2), EListError);
  Items->Remove(a);
  // Once A is gone, B shares no cell and is laid out alone.
  EXPECT_EQ(Rows(), (std::vector<TRow>{{"B", 9, 9, 0, 0, 0}}));
  Items->Delete(0);
  EXPECT_EQ(Items->Count(), 0);
  other->Free();
}

// All-day items come first in a container, so a timed item may follow items of later cells.
// It still shares no lane with an item whose cells it meets, and its lanes come from the items
// chained to it by cells alone: each such group is laid out as if it were alone.
TEST_F(DisplayItems, MixedContainersShareNoLaneInACell) {
  Items->SetCellDuration(1.0);  // daily cells: Monday is cell 0
  Items->BeginUpdate();
  Show("Mon", 0, 1, true);
  Show("Mon-Tue", 0, 2, true);
  Show("Thu", 3, 4, true);
  Show("Tue", 1 + At(10), 1 + At(11));
  Show("Fri before", -3, -2, true);  // days before cell 0, each apart
  Show("Sun before", -1 + At(9), -1 + At(10));
  Items->EndUpdate();
  // All-day items come first in start order, then timed ones. Tue meets Mon-Tue in cell 1, where
  // Mon-Tue holds lane 1, so Tue takes lane 0 of 2, while Sun before in cell -1 meets nothing.
  EXPECT_EQ(Rows(), (std::vector<TRow>{{"Fri before", -3, -3, 0, 0, 0},
                                       {"Mon", 0, 0, 0, 1, 2},
                                       {"Mon-Tue", 0, 1, 1, 2, 2},
                                       {"Thu", 3, 3, 0, 0, 0},
                                       {"Sun before", -1, -1, 0, 0, 0},
                                       {"Tue", 1, 1, 0, 1, 2}}));
  Items->Clear();

  std::mt19937 rng(11);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 600; ++round) {
    const int kinds = round % 3;  // 0 mixed, 1 all-day only, 2 timed only
    const int firstDay = round < 400 ? 0 : -6;  // the later rounds: items before cell 0, or up to it
    const int n = 2 + pick(12);
    Items->BeginUpdate();
    for (int k = 0; k < n; ++k) {
      const bool allDay = kinds == 0 ? pick(2) == 0 : kinds == 1;
      const int day = firstDay + pick(7);
      if (allDay) {
        Show(std::string(1, static_cast<char>('a' + pick(4))), day, day + 1 + pick(3), true);
      } else {
        // Timed items start on the hour or the half hour and last 1 to 30 hours, so some cross
        // into the next day.
        TDateTime start = day + At(pick(24), 30 * pick(2));
        Show(std::string(1, static_cast<char>('a' + pick(4))), start, start + At(1 + pick(30)));
      }
    }
    Items->EndUpdate();
    SCOPED_TRACE(::testing::PrintToString(Rows()));
    // The groups: items chained by shared cells.
    std::vector<int> group(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) group[static_cast<std::size_t>(i)] = i;
    auto meet = [&](int I, int J) {
      const TGVDisplayItem *a = Items->Items(I), *b = Items->Items(J);
      return std::max(a->StartCell(), b->StartCell()) <= std::min(a->EndCell(), b->EndCell());
    };
    // Each item takes the lowest group label of any item it shares a cell with, repeated until
    // nothing changes. Labels thus spread along chains, and each group ends up labelled by its
    // lowest index.
    for (bool joined = true; joined;) {
      joined = false;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if (meet(i, j) && group[static_cast<std::size_t>(j)] < group[static_cast<std::size_t>(i)]) {
            group[static_cast<std::size_t>(i)] = group[static_cast<std::size_t>(j)];
            joined = true;
          }
    }
    // Each group is laid out again in a fresh container of daily cells, with the same plan items
    // in the same order. Every member must get the same lanes there as in the mixed container.
    for (int g = 0; g < n; ++g) {
      TGVDisplayItems* alone = New<TGVDisplayItems>();
      alone->SetCellDuration(1.0);
      alone->BeginUpdate();
      for (int i = 0; i < n; ++i)
        if (group[static_cast<std::size_t>(i)] == g) alone->Add(Items->Items(i)->PlanItem(), 0);
      alone->EndUpdate();
      for (int k = 0, i = 0; i < n; ++i) {
        if (group[static_cast<std::size_t>(i)] != g) continue;
        const TGVDisplayItem *a = Items->Items(i), *b = alone->Items(k++);
        ASSERT_EQ(a->PlanItem(), b->PlanItem());
        EXPECT_EQ((std::vector<int>{a->Lane(), a->LaneEnd(), a->LaneCount()}),
                  (std::vector<int>{b->Lane(), b->LaneEnd(), b->LaneCount()}))
            << "round " << round << ": item " << i << " laid out with its group alone";
      }
      alone->Free();
    }
    // Each item is alone exactly when it meets no other item. Otherwise its range [Lane, LaneEnd)
    // is nonempty and within LaneCount, and items sharing a cell have equal lane counts and
    // disjoint ranges.
    for (int i = 0; i < n; ++i) {
      const TGVDisplayItem* a = Items->Items(i);
      const bool meetsAny = [&] {
        for (int j = 0; j < n; ++j)
          if (j != i && meet(i, j)) return true;
        return false;
      }();
      const bool alone = a->Lane() == 0 && a->LaneEnd() == 0 && a->LaneCount() == 0;
      ASSERT_EQ(alone, !meetsAny) << "round " << round << ": item " << i;
      if (!alone) {
        ASSERT_LE(0, a->Lane());
        ASSERT_LT(a->Lane(), a->LaneEnd());
        ASSERT_LE(a->LaneEnd(), a->LaneCount());
      }
      for (int j = 0; j < n; ++j) {
        const TGVDisplayItem* b = Items->Items(j);
        if (i == j || std::max(a->StartCell(), b->StartCell()) > std::min(a->EndCell(), b->EndCell())) continue;
        ASSERT_FALSE(alone) << "round " << round << ": item " << i << " meets item " << j;
        ASSERT_EQ(a->LaneCount(), b->LaneCount()) << "round " << round << ": items " << i << ", " << j;
        ASSERT_TRUE(a->LaneEnd() <= b->Lane() || b->LaneEnd() <= a->Lane())
            << "round " << round << ": items " << i << " and " << j << " share a lane";
      }
    }
    Items->Clear();
  }
}

namespace {

// The cells of a display item and the lanes the reference layout gives it.
struct TRefItem {
  int StartCell, EndCell;
  int Lane = 0, LaneEnd = 0, LaneCount = 0;
};

// The reference layout of one group, one pair of items at a time: the members, in list
// order, take the lowest lane no earlier member holds at or after their start (BothSides: in
// their cells), then widen to the right while the lanes stay free beside them.
void ReferenceGroup(std::vector<TRefItem>& Items, const std::vector<int>& Members, bool BothSides) {
  const std::size_t m = Members.size();
  int max = 0;
  // Each member starts on a new lane, lane max, then scans the lanes downward and keeps the lowest
  // one that no earlier member takes. Without BothSides, an earlier member takes a lane just by
  // ending at or after the start, which is enough when members come in start order.
  for (std::size_t pi = 0; pi < m; ++pi) {
    TRefItem& p = Items[Members[pi]];
    p.Lane = max;
    for (int lane = max - 1; lane >= 0; --lane) {
      bool taken = false;
      for (std::size_t qi = pi; qi-- > 0 && !taken;) {
        const TRefItem& q = Items[Members[qi]];
        taken = q.Lane == lane && q.EndCell >= p.StartCell && (!BothSides || q.StartCell <= p.EndCell);
      }
      if (!taken) p.Lane = lane;
    }
    p.LaneEnd = p.Lane + 1;
    max = std::max(max, p.LaneEnd);
  }
  // Every member gets the group's lane count, then widens one lane at a time until some other
  // member with a lane in the new range shares a cell with it. Later members are checked too, and
  // members widened earlier are seen with their new LaneEnd.
  for (std::size_t pi = 0; pi < m; ++pi) {
    TRefItem& p = Items[Members[pi]];
    p.LaneCount = max;
    for (int right = p.LaneEnd + 1; right <= max; ++right) {
      bool hit = false;
      for (std::size_t qi = 0; qi < m && !hit; ++qi) {
        const TRefItem& q = Items[Members[qi]];
        // For W in the first layout case, right 2 finds no one in lanes 0 to 1 sharing cell 10,
        // but right 3 reaches X in lane 2, so W stops at LaneEnd 2.
        hit = qi != pi && std::max(p.Lane, q.Lane) < std::min(right, q.LaneEnd) &&
              std::max(p.StartCell, q.StartCell) < std::min(p.EndCell, q.EndCell) + 1;
      }
      if (hit) break;
      p.LaneEnd = right;
    }
  }
}

// The reference layout of a container: its groups are the items linked, directly or through
// others, by sharing a cell; each group of two or more is laid out on its own, its members in
// list order, tested on both sides when the list leaves StartCell order.
void ReferenceLayout(std::vector<TRefItem>& Items) {
  const int n = static_cast<int>(Items.size());
  bool byStart = true;
  for (int i = 1; i < n; ++i) byStart = byStart && Items[i].StartCell >= Items[i - 1].StartCell;
  std::vector<int> group(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) group[i] = i;
  // Finds an item's group root by following links, with no path shortening.
  auto root = [&](int I) {
    while (group[I] != I) I = group[I];
    return I;
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j)
      if (std::max(Items[i].StartCell, Items[j].StartCell) <= std::min(Items[i].EndCell, Items[j].EndCell)) {
        const int a = root(i), b = root(j);
        // The lower root wins, so every group's root is its lowest index, and the loop below over
        // g visits each group once.
        group[std::max(a, b)] = std::min(a, b);
      }
  for (int g = 0; g < n; ++g) {
    std::vector<int> members;
    for (int i = 0; i < n; ++i)
      if (root(i) == g) members.push_back(i);
    // Groups of one keep 0, 0, 0, the container's mark for an item that is alone.
    if (members.size() > 1) ReferenceGroup(Items, members, !byStart);
  }
}

}  // namespace

// Random containers of all-day items, of timed items and of both, sparse and crowded, some
// items before the first cell: the lanes are those of the reference layout, also when the
// whole list is laid out as one group.
TEST_F(DisplayItems, LanesAreThoseOfTheReferenceLayout) {
  std::mt19937 rng(2024);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Items->SetCellDuration(1.0);
  for (int round = 0; round < 600; ++round) {
    const int kinds = round % 3;                        // 0 mixed, 1 all-day only, 2 timed only
    // Some crowded rounds with many lanes, past the size from which groups widen through a tree.
    const int n = 1 + pick(round % 5 == 0 ? 400 : 25);
    const int days = 1 + pick(round % 2 ? 4 : 20);
    Items->BeginUpdate();
    for (int k = 0; k < n; ++k) {
      const bool allDay = kinds == 0 ? pick(3) == 0 : kinds == 1;
      // Subtracting up to 2 days puts some items before cell 0.
      const int day = pick(days) - pick(3);  // some before cell 0
      const std::string title(1, static_cast<char>('a' + pick(3)));
      if (allDay) {
        // pick(pick(4) + 1) favours short spans of between 1 and 4 days.
        Show(title, day, day + 1 + pick(pick(4) + 1), true);
      } else {
        const TDateTime start = day + At(pick(24), 15 * pick(4));
        // Lengths run from 0 to 39 hours 45 minutes, so zero-length timed items occur.
        Show(title, start, start + At(pick(40), 15 * pick(4)));
      }
    }
    Items->EndUpdate();
    std::vector<TRefItem> ref;
    // The reference starts from the container's own cells, in its order, so only the lanes are
    // compared.
    for (int i = 0; i < n; ++i) ref.push_back({Items->Items(i)->StartCell(), Items->Items(i)->EndCell()});
    auto expectReference = [&](const char* What) {
      for (int i = 0; i < n; ++i) {
        const TGVDisplayItem* d = Items->Items(i);
        ASSERT_EQ((std::vector<int>{d->Lane(), d->LaneEnd(), d->LaneCount()}),
                  (std::vector<int>{ref[i].Lane, ref[i].LaneEnd, ref[i].LaneCount}))
            << What << ", round " << round << ", item " << i << " of " << ::testing::PrintToString(Rows());
      }
    };
    ReferenceLayout(ref);
    expectReference("layout");
    std::vector<int> all(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) all[i] = i;
    // Next, the whole list is treated as one group, tested on the start side only. After
    // SetGroupSpans(0, n - 1), the container must give these lanes.
    ReferenceGroup(ref, all, false);
    Items->SetGroupSpans(0, n - 1);
    expectReference("one group");
    Items->Clear();
  }
}
