#include "GVConsts.h"

#include "GVVersion.h"

const vcl::TResourceString SEndTimeError{"SEndTimeError", "End time cannot be earlier than start time"};
const vcl::TResourceString SCellDurationError{"SCellDurationError", "Cell duration must be greater than zero"};

int gv::LoadedPackageVersion() { return GV_PACKAGE_VERSION; }
