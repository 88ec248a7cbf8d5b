/*
 * Checks the installed package: exits 0 only when a freshly made source holds the one item added
 * and the loaded version reports 101.
 */
#include <cstdio>

#include <tembrel/GVPlanners.h>
#include <tembrel/GVVersion.h>

int main() {
  TGVPlannerSource* source = vcl::New<TGVPlannerSource>(nullptr);
  source->AddItem("", "Check", 1.0, 1.5, false, false, vcl::clNone, bsBusy);
  int count = source->Count();
  source->Free();
  std::printf("installed build %d holds %d item\n", gv::LoadedPackageVersion(), count);
  return count == 1 && gv::LoadedPackageVersion() == 101 ? 0 : 1;
}
