// One frame of planner-like painting on a full-HD raster: 2,000 filled and framed rectangles
// and 2,000 single-line texts drawn with DrawTextA through Pango. The texts repeat from frame
// to frame (BM_PaintFrame), are new each frame (BM_PaintFrameNewTexts: titles from a vocabulary
// of a few hundred words and numbers), or are made of words never seen (BM_DrawUnseenWords,
// one text per iteration). The argument words=0 turns the word cache off: every text takes
// its full layout, for comparison; raster=0 draws the cached words through Cairo instead of
// straight into the raster. BM_NewTextsAgainstKnown paints both frames in each iteration, one
// after the other, on the word cache's raster path; the known frame is painted once untimed
// before, so that its texts are known again after the new ones of the iteration before.
// Counters (thread CPU time): known_ms, new_ms and ratio (new / known).
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "graphics/Canvases.h"
#include "graphics/WinGdi.h"
#include "graphics/WordCache.h"
#include "ThreadClock.h"

using namespace vcl;

namespace {

struct TItem {
  TRect R;
  TColor Color;
  std::string Text;
};

std::vector<TItem> MakeItems() {
  std::vector<TItem> items;
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int i = 0; i < 2000; ++i) {
    int x = next(1800), y = next(1040);
    items.push_back({Bounds(x, y, 20 + next(100), 12 + next(30)), static_cast<TColor>(next(0xFFFFFF)),
                     "Item " + std::to_string(i % 500) + " meeting"});
  }
  return items;
}

uint32_t NextRandom(uint32_t& Seed, uint32_t N) {
  Seed = Seed * 1103515245u + 12345u;
  return (Seed >> 8) % N;
}

// Calendar-like titles: one to three words of a vocabulary of some 300 words, half of them
// with a number or a time (about as long as the cached frame's texts). Count distinct titles.
std::vector<std::string> MakeTitles(std::size_t Count) {
  static const char* const words[] = {
      "Meeting", "Review", "Planning", "Weekly", "Daily", "Monthly", "Quarterly", "Annual", "Project", "Team",
      "Sales", "Marketing", "Budget", "Design", "Sprint", "Retro", "Standup", "Demo", "Call", "Lunch",
      "Dinner", "Breakfast", "Interview", "Training", "Workshop", "Seminar", "Conference", "Webinar", "Offsite",
      "Onboarding", "Doctor", "Dentist", "Gym", "Yoga", "Football", "Tennis", "Swimming", "Piano", "Guitar",
      "Lesson", "Class", "Exam", "Deadline", "Launch", "Release", "Deploy", "Backup", "Maintenance", "Audit",
      "Inspection", "Delivery", "Pickup", "Flight", "Train", "Hotel", "Check-in", "Checkout", "Trip", "Visit",
      "Birthday", "Anniversary", "Wedding", "Party", "Concert", "Theatre", "Cinema", "Museum", "Dinner", "Board",
      "Committee", "Council", "Steering", "Group", "Client", "Customer", "Vendor", "Supplier", "Partner",
      "Investor", "Staff", "All-hands", "Town", "Hall", "Kickoff", "Wrap-up", "Follow-up", "Catch-up", "One-on-one",
      "Sync", "Update", "Report", "Forecast", "Analysis", "Strategy", "Roadmap", "Backlog", "Grooming",
      "Refinement", "Estimation", "Testing", "QA", "Support", "Helpdesk", "Incident", "Postmortem", "Security",
      "Compliance", "Legal", "Finance", "HR", "Payroll", "Recruiting", "Hiring", "Performance", "Appraisal",
      "Feedback", "Coaching", "Mentoring", "Brainstorm", "Ideas", "Research", "Prototype", "Pilot", "Rollout",
      "Migration", "Upgrade", "Install", "Setup", "Network", "Server", "Database", "Website", "Mobile", "App",
      "Product", "Service", "Contract", "Proposal", "Tender", "Invoice", "Order", "Shipment", "Stock", "Inventory",
      "Warehouse", "Factory", "Office", "Room", "Floor", "Building", "Site", "Campus", "North", "South", "East",
      "West", "Central", "Regional", "Global", "Local", "Internal", "External", "Joint", "Private", "Public",
      "Open", "Closed", "Final", "Draft", "First", "Second", "Third", "Next", "Last", "New", "Old", "Big", "Small",
      "Quick", "Long", "Short", "Early", "Late", "Morning", "Afternoon", "Evening", "Night", "Monday", "Tuesday",
      "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "January", "February", "March", "April", "May",
      "June", "July", "August", "September", "October", "November", "December", "with", "and", "for", "the",
      "of", "at", "on", "about", "to", "from", "by", "Anna", "Ben", "Clara", "David", "Emma", "Felix", "Grace",
      "Henry", "Iris", "Jack", "Kate", "Leo", "Mia", "Noah", "Olivia", "Paul", "Quinn", "Rosa", "Sam", "Tom",
      "Uma", "Victor", "Wendy", "Xavier", "Yara", "Zoe", "Smith", "Jones", "Brown", "Taylor", "Wilson",
      "Johnson", "Miller", "Davis", "Garcia", "Martin", "Lopez", "Clark", "Lewis", "Walker", "Young", "King",
      "Wright", "Scott", "Green", "Baker", "Adams", "Nelson", "Hill", "Campbell", "Mitchell", "Roberts",
      "Carter", "Phillips", "Evans", "Turner", "Torres", "Parker", "Collins", "Edwards", "Stewart", "Morris",
      "Alpha", "Beta", "Gamma", "Delta", "Omega", "Phoenix", "Atlas", "Apollo", "Orion", "Titan", "Nova"};
  const uint32_t nwords = sizeof(words) / sizeof(words[0]);
  uint32_t seed = 4242;
  std::set<std::string> seen;
  std::vector<std::string> titles;
  while (titles.size() < Count) {
    std::string t;
    uint32_t n = 1 + NextRandom(seed, 3);
    for (uint32_t i = 0; i < n; ++i) {
      if (!t.empty()) t += ' ';
      t += words[NextRandom(seed, nwords)];
    }
    switch (NextRandom(seed, 4)) {
      case 0: t += ' ' + std::to_string(1 + NextRandom(seed, 200)); break;
      case 1: t += ' ' + std::to_string(8 + NextRandom(seed, 10)) + ":" + (NextRandom(seed, 2) ? "30" : "00"); break;
      default: break;
    }
    if (seen.insert(t).second) titles.push_back(t);
  }
  return titles;
}

void PaintRects(TRasterCanvas* C, const std::vector<TItem>& Items) {
  C->Brush()->SetStyle(bsSolid);
  for (const TItem& it : Items) {
    C->Brush()->SetColor(it.Color);
    C->Rectangle(it.R);
  }
}

// Paints the items' texts, from Texts at Offset on.
void PaintTexts(TRasterCanvas* C, const std::vector<TItem>& Items, const std::vector<std::string>* Texts,
                std::size_t Offset) {
  C->Brush()->SetStyle(bsClear);
  HDC dc = C->Handle();
  for (std::size_t i = 0; i < Items.size(); ++i) {
    TRect r = Items[i].R;
    const std::string& text = Texts ? (*Texts)[(Offset + i) % Texts->size()] : Items[i].Text;
    DrawTextA(dc, text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  benchmark::DoNotOptimize(C->Pixel(0, 0));
}

// Paints one frame: the items' rectangles, then their texts.
void PaintFrame(TRasterCanvas* C, const std::vector<TItem>& Items, const std::vector<std::string>* Texts,
                std::size_t Offset) {
  PaintRects(C, Items);
  PaintTexts(C, Items, Texts, Offset);
}

TRasterCanvas* NewFrameCanvas(benchmark::State& State) {
  SetWordCacheEnabled(State.range(0) != 0);
  SetGlyphRasterEnabled(State.range(1) != 0);
  TRasterCanvas* c = New<TRasterCanvas>(1920, 1080);
  c->SetTextEngine(tePango);
  c->Pen()->SetColor(clGray);
  return c;
}

void BM_PaintFrame(benchmark::State& State) {
  std::vector<TItem> items = MakeItems();
  TRasterCanvas* c = NewFrameCanvas(State);
  for (auto _ : State) PaintFrame(c, items, nullptr, 0);
  c->Free();
  SetWordCacheEnabled(true);
  SetGlyphRasterEnabled(true);
}

// The texts of a frame alone, over its rectangles painted once.
void BM_PaintTexts(benchmark::State& State) {
  std::vector<TItem> items = MakeItems();
  TRasterCanvas* c = NewFrameCanvas(State);
  PaintRects(c, items);
  for (auto _ : State) PaintTexts(c, items, nullptr, 0);
  c->Free();
  SetWordCacheEnabled(true);
  SetGlyphRasterEnabled(true);
}

// 2,000 texts new to each frame; 60 frames' worth of distinct titles, far more than the
// whole-text cache holds, so no frame finds its texts there.
void BM_PaintFrameNewTexts(benchmark::State& State) {
  std::vector<TItem> items = MakeItems();
  std::vector<std::string> titles = MakeTitles(items.size() * 60);
  TRasterCanvas* c = NewFrameCanvas(State);
  std::size_t offset = 0;
  PaintFrame(c, items, &titles, offset);   // the vocabulary is known after a first frame
  for (auto _ : State) {
    offset += items.size();
    PaintFrame(c, items, &titles, offset);
  }
  c->Free();
  SetWordCacheEnabled(true);
  SetGlyphRasterEnabled(true);
}

// The frame of known texts and the frame of new texts in the same iteration.
void BM_NewTextsAgainstKnown(benchmark::State& State) {
  std::vector<TItem> items = MakeItems();
  std::vector<std::string> titles = MakeTitles(items.size() * 60);
  TRasterCanvas* c = NewFrameCanvas(State);
  std::size_t offset = 0;
  PaintFrame(c, items, nullptr, 0);
  PaintFrame(c, items, &titles, offset);
  double knownMs = 0, newMs = 0;
  for (auto _ : State) {
    offset += items.size();
    PaintFrame(c, items, nullptr, 0);
    const double t0 = benchclock::NowMs();
    PaintFrame(c, items, nullptr, 0);
    const double t1 = benchclock::NowMs();
    PaintFrame(c, items, &titles, offset);
    const double t2 = benchclock::NowMs();
    knownMs += t1 - t0;
    newMs += t2 - t1;
  }
  const double n = static_cast<double>(State.iterations());
  State.counters["known_ms"] = knownMs / n;
  State.counters["new_ms"] = newMs / n;
  State.counters["ratio"] = knownMs > 0 ? newMs / knownMs : 0;
  c->Free();
}

// One text of four words never drawn before, each a fresh letter sequence.
void BM_DrawUnseenWords(benchmark::State& State) {
  TRasterCanvas* c = NewFrameCanvas(State);
  c->Brush()->SetStyle(bsClear);
  HDC dc = c->Handle();
  uint32_t counter = 0;
  auto word = [&counter] {
    std::string w = "q";
    for (uint32_t n = ++counter; n; n /= 26) w += static_cast<char>('a' + n % 26);
    return w;
  };
  for (auto _ : State) {
    std::string text = word() + " " + word() + " " + word() + " " + word();
    TRect r{10, 10, 400, 40};
    DrawTextA(dc, text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  benchmark::DoNotOptimize(c->Pixel(0, 0));
  c->Free();
  SetWordCacheEnabled(true);
  SetGlyphRasterEnabled(true);
}

}  // namespace

// Each with the word cache drawing into the raster, through Cairo, and off.
void TextPaths(benchmark::internal::Benchmark* B) {
  B->ArgNames({"words", "raster"})->Args({1, 1})->Args({1, 0})->Args({0, 0});
}

BENCHMARK(BM_PaintFrame)->Apply(TextPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintTexts)->Apply(TextPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFrameNewTexts)->Apply(TextPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawUnseenWords)->Apply(TextPaths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewTextsAgainstKnown)->ArgNames({"words", "raster"})->Args({1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
