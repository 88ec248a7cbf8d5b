// Internal: an index of list elements by a hash of their key, for the text caches' tables.
//
// One array of slots (the hash and the element's position in its list), probed linearly: a
// lookup reads a short run of adjacent slots and only the elements whose hash matches; an
// erase shifts the rest of its run back, so that entries coming and going cost a few slots
// each, with nothing to clear or rehash. The array doubles when half full and is never
// shrunk, except by Clear.
#pragma once

#include <cstddef>
#include <list>
#include <vector>

#include "rtl/Lifetime.h"

namespace vcl {

template <class T> class THashIndex {
public:
  using TIter = typename std::list<T>::iterator;

  // The position of the indexed element with hash H for which Same(element) holds, or null.
  // The pointer holds until the index changes.
  template <class F> const TIter* Find(std::size_t H, F Same) const {
    if (FSlots.empty()) return nullptr;
    for (std::size_t i = H & FMask;; i = (i + 1) & FMask) {
      const TSlot& s = FSlots[i];
      if (!s.Used) return nullptr;
      if (s.Hash == H && Same(*s.It)) return &s.It;
    }
  }
  // Indexes the element at It under H; it must not be indexed yet.
  void Insert(std::size_t H, TIter It) {
    if ((FCount + 1) * 2 > FSlots.size()) Grow();
    std::size_t i = H & FMask;
    while (FSlots[i].Used) i = (i + 1) & FMask;
    FSlots[i] = {H, It, true};
    ++FCount;
  }
  // Removes Element, indexed under H.
  void Erase(std::size_t H, const T* Element) {
    GV_ASSERT(!FSlots.empty());
    std::size_t i = H & FMask;
    for (;; i = (i + 1) & FMask) {
      GV_ASSERT(FSlots[i].Used);
      if (&*FSlots[i].It == Element) break;
    }
    // The hole moves down the run: a later slot fills it when its home is not after the hole.
    for (std::size_t j = (i + 1) & FMask; FSlots[j].Used; j = (j + 1) & FMask) {
      const std::size_t home = FSlots[j].Hash & FMask;
      if (((j - home) & FMask) >= ((j - i) & FMask)) {
        FSlots[i] = FSlots[j];
        i = j;
      }
    }
    FSlots[i].Used = false;
    --FCount;
  }
  std::size_t Size() const { return FCount; }
  void Clear() {
    FSlots = {};
    FMask = 0;
    FCount = 0;
  }

private:
  struct TSlot {
    std::size_t Hash = 0;
    TIter It{};
    bool Used = false;
  };
  void Grow() {
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(old.empty() ? 64 : old.size() * 2, TSlot{});
    FMask = FSlots.size() - 1;
    for (const TSlot& s : old) {
      if (!s.Used) continue;
      std::size_t i = s.Hash & FMask;
      while (FSlots[i].Used) i = (i + 1) & FMask;
      FSlots[i] = s;
    }
  }

  std::vector<TSlot> FSlots;
  std::size_t FMask = 0;
  std::size_t FCount = 0;
};

}  // namespace vcl
