// The process's local time zone (TZ) set for the length of a test and put back after it.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace gvtest {

class TLocalZone {
public:
  explicit TLocalZone(const char* Zone) {
    if (const char* tz = std::getenv("TZ")) {
      FOld = tz;
      FHad = true;
    }
    setenv("TZ", Zone, 1);
    tzset();
  }
  ~TLocalZone() {
    if (FHad) setenv("TZ", FOld.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  TLocalZone(const TLocalZone&) = delete;
  TLocalZone& operator=(const TLocalZone&) = delete;

private:
  std::string FOld;
  bool FHad = false;
};

}  // namespace gvtest
