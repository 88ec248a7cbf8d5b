// The main example: an in-memory source that answers requests for date ranges.
#include <cstdio>

#include "GVVersion.h"

int main() {
  std::printf("Tembrel package build %d\n", gv::LoadedPackageVersion());
  return 0;
}
