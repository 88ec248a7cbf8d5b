// The text caches' hash index against a map doing the same inserts, lookups and erases.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>

#include "graphics/HashIndex.h"

using namespace vcl;

namespace {

// Random inserts and erases of keys whose hashes crowd a few slots (and the array's end, so
// runs wrap around); after each step every key is found exactly where the map says it is.
TEST(HashIndexTest, FindsWhatTheMapHoldsThroughCrowdedInsertsAndErases) {
  struct TCase {
    const char* Name;
    std::size_t (*Hash)(int);
  };
  const TCase cases[] = {
      {"spread", [](int K) { return static_cast<std::size_t>(std::hash<int>()(K) * 0x9E3779B97F4A7C15ull); }},
      {"eight hashes", [](int K) { return static_cast<std::size_t>(K % 8); }},
      {"near the end", [](int K) { return static_cast<std::size_t>(61 + K % 5); }},
      {"one hash", [](int) { return std::size_t(7); }},
  };
  for (const TCase& c : cases) {
    std::mt19937 random(17);
    std::list<int> elements;
    std::map<int, std::list<int>::iterator> model;
    THashIndex<int> index;
    for (int step = 0; step < 3000; ++step) {
      const int key = static_cast<int>(random() % 200);
      auto m = model.find(key);
      if (m == model.end()) {
        elements.push_front(key);
        index.Insert(c.Hash(key), elements.begin());
        model.emplace(key, elements.begin());
      } else if (random() % 3 != 0) {
        index.Erase(c.Hash(key), &*m->second);
        elements.erase(m->second);
        model.erase(m);
      }
      ASSERT_EQ(index.Size(), model.size()) << c.Name << " " << step;
      for (int k = 0; k < 200; k += 7) {
        const auto* found = index.Find(c.Hash(k), [k](int E) { return E == k; });
        const auto expected = model.find(k);
        ASSERT_EQ(found != nullptr, expected != model.end()) << c.Name << " " << step << " " << k;
        if (found) {
          ASSERT_EQ(&**found, &*expected->second) << c.Name << " " << step << " " << k;
        }
      }
    }
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(c.Hash(0), [](int) { return true; }), nullptr) << c.Name;
  }
}

}  // namespace
