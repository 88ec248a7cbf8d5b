// The lanes of display items as the view tests check them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "GVPlanners.h"

namespace gvtest {

// Lane, LaneEnd and LaneCount of D; empty for no item.
inline std::vector<int> LanesOf(const TGVDisplayItem* D) {
  if (!D) return {};
  return {D->Lane(), D->LaneEnd(), D->LaneCount()};
}

// Expects V to show Alone at column Col of row Row by itself, and Three at column ThreeCol of
// the same row in lanes 0, 1 and 2 of three.
inline void ExpectAloneBesideThreeLanes(TGVBasePlanner* V, TGVPlanItem* Alone, int Col,
                                        TGVPlanItem* const (&Three)[3], int ThreeCol, int Row) {
  EXPECT_EQ(LanesOf(V->FindDisplayItem(Alone, Col, Row)), (std::vector<int>{0, 0, 0}));
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(LanesOf(V->FindDisplayItem(Three[k], ThreeCol, Row)), (std::vector<int>{k, k + 1, 3})) << k;
}

}  // namespace gvtest
