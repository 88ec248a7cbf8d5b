/*
 * Checks the installed platform library: a sorted list must place the added "2024-01-02" at index
 * 0, so index 1 holds the later formatted date; exit 0 on that, else 1.
 */
#include <cstdio>

#include <tembrel/platform/rtl/DateUtils.h>
#include <tembrel/platform/rtl/Lists.h>

int main() {
  vcl::TStringList* list = vcl::New<vcl::TStringList>();
  list->SetSorted(true);
  list->Add(vcl::FormatDateTime("yyyy-mm-dd", vcl::EncodeDate(2024, 3, 4)));
  list->Add("2024-01-02");
  bool ok = list->Count() == 2 && (*list)[1] == "2024-03-04";
  list->Free();
  std::printf("installed platform library: %s\n", ok ? "sorted dates" : "wrong order");
  return ok ? 0 : 1;
}
