// The appointments of a calendar by time.
#include "outlook/TimeIndex.h"

#include <algorithm>

#include "outlook/Recurrence.h"
#include "rtl/Lifetime.h"

namespace gvoutlook {

using namespace vcl;

// Each appointment gets an entry holding its position in Items, and recurring ones also get a
// series record. SeriesSpan fills First and Last, and its result sets Bounded.
void TTimeIndex::Build(const std::vector<TAppointmentData>& Items, unsigned Version) {
  FByStart.clear();
  FRecurring.clear();
  FByStart.reserve(Items.size());
  for (std::size_t i = 0; i < Items.size(); ++i) {
    const bool recurring = Recurs(Items[i]);
    FByStart.push_back({Items[i].Start, Items[i].End, i, recurring});
    if (recurring) {
      TSeries& s = FRecurring.emplace_back(TSeries{i, false, 0, 0});
      s.Bounded = SeriesSpan(Items[i], s.First, s.Last);
    }
  }
  // A stable sort keeps appointments that start at the same time in Items order.
  std::stable_sort(FByStart.begin(), FByStart.end(),
                   [](const TEntry& A, const TEntry& B) { return A.Start < B.Start; });
  // A running maximum keeps FMaxEnd non-decreasing, which lower_bound needs. For example, ends 5,
  // 3, 8 give 5, 5, 8.
  FMaxEnd.resize(FByStart.size());
  for (std::size_t i = 0; i < FByStart.size(); ++i)
    FMaxEnd[i] = i == 0 ? FByStart[i].End : std::max(FMaxEnd[i - 1], FByStart[i].End);
  FVersion = Version;
  FBuilt = true;
}

std::vector<std::size_t> TTimeIndex::InWindow(TDateTime Low, TDateTime High, bool Series) const {
  GV_ASSERT(FBuilt);
  std::vector<std::size_t> found;
  // Before `first` every appointment ended before Low; from `last` on each starts after High.
  auto first = std::lower_bound(FMaxEnd.begin(), FMaxEnd.end(), Low) - FMaxEnd.begin();
  auto last = std::upper_bound(FByStart.begin(), FByStart.end(), High,
                               [](TDateTime H, const TEntry& E) { return H < E.Start; }) -
              FByStart.begin();
  for (auto i = first; i < last; ++i) {
    const TEntry& e = FByStart[static_cast<std::size_t>(i)];
    // With Series, a recurring appointment is skipped here because the FRecurring loop adds it, so
    // no index appears twice.
    if (e.End >= Low && !(Series && e.Recurring)) found.push_back(e.Index);
  }
  if (Series)
    for (const TSeries& s : FRecurring)
      if (!s.Bounded || (s.Last >= Low && s.First <= High)) found.push_back(s.Index);
  // Merging the series indexes breaks the order, and callers expect Items order.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace gvoutlook
