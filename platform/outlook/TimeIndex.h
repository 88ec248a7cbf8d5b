// Internal: the appointments of a calendar by time, so that a window's read looks at the
// appointments near it rather than at all of them.
#pragma once

#include <cstddef>
#include <vector>

#include "outlook/OutlookStore.h"

namespace gvoutlook {

class TTimeIndex {
public:
  // Indexes Items by their own start and end; Version is the folder's version they belong to.
  void Build(const std::vector<TAppointmentData>& Items, unsigned Version);
  bool Holds(unsigned Version) const { return FBuilt && FVersion == Version; }
  // The indexes (in Items, ascending) of the appointments that end at or after Low and start
  // at or before High; with Series, every recurring series too whose occurrences may lie in
  // the window (whatever its own times; see SeriesSpan).
  std::vector<std::size_t> InWindow(vcl::TDateTime Low, vcl::TDateTime High, bool Series) const;

private:
  struct TEntry {
    vcl::TDateTime Start, End;
    std::size_t Index;
    bool Recurring;
  };
  std::vector<TEntry> FByStart;         // by start
  std::vector<vcl::TDateTime> FMaxEnd;  // FMaxEnd[i]: the latest end of FByStart[0..i]
  struct TSeries {
    std::size_t Index;
    bool Bounded;  // its occurrences lie within [First, Last]
    vcl::TDateTime First, Last;
  };
  std::vector<TSeries> FRecurring;  // the recurring series, ascending
  unsigned FVersion = 0;
  bool FBuilt = false;
};

}  // namespace gvoutlook
