#include "GVConsts.h"

#include "GVVersion.h"

const vcl::TResourceString SEndTimeError{"SEndTimeError", "End time cannot be earlier than start time"};

int gv::LoadedPackageVersion() { return GV_PACKAGE_VERSION; }
