// The main example: an in-memory source that supplies its items when a date range is asked
// for. Only the days not asked for before reach the handler; the items read back sorted.
#include <cstdio>

#include "GVPlanners.h"

using namespace vcl;

namespace {

std::string Day(TDateTime Value) { return FormatDateTime("ddd yyyy-mm-dd", Value); }

}  // namespace

int main() {
  TGVPlannerSource* source = New<TGVPlannerSource>(nullptr);
  source->OnRequestItems = [source](TObject*, TDateTime StartTime, TDateTime EndTime) {
    std::printf("asked for %s to %s\n", Day(StartTime).c_str(), Day(EndTime - 1).c_str());
    for (TDateTime day = StartTime; day < EndTime; day += 1) {
      source->AddItem("Room 1", "Lunch", day + 12 / 24.0, day + 13 / 24.0, false, false, clNone, bsFree);
      source->AddItem("Room 2", "Stand-up", day + 9 / 24.0, day + 9.25 / 24.0, false, false, clNone, bsBusy);
    }
  };
  int changes = 0;
  source->OnChange = [&changes](TObject*) { ++changes; };

  const TDateTime monday = EncodeDate(2024, 3, 4);
  auto request = [&](TDateTime StartTime, TDateTime EndTime) {
    std::printf("request %s to %s\n", Day(StartTime).c_str(), Day(EndTime - 1).c_str());
    // A bracket turns all the items added in answer into one change.
    source->BeginUpdate();
    source->RequestItems(StartTime, EndTime);
    source->EndUpdate();
  };
  request(monday, monday + 2);      // Monday and Tuesday
  request(monday, monday + 2);      // the same again: nothing is asked
  request(monday + 1, monday + 4);  // overlaps: only Wednesday and Thursday are asked

  std::printf("%d items, %d changes:\n", source->Count(), changes);
  for (int i = 0; i < source->Count(); ++i) {
    TGVPlanItem* item = source->Items(i);
    std::printf("  %s %s-%s  %-8s %s\n", Day(item->StartTime()).c_str(),
                FormatDateTime("hh:nn", item->StartTime()).c_str(), FormatDateTime("hh:nn", item->EndTime()).c_str(),
                item->Title().c_str(), item->Resource().c_str());
  }
  source->Free();
  return 0;
}
