// The package's string table.
#pragma once

#include "rtl/SysUtils.h"

extern const vcl::TResourceString SEndTimeError;
extern const vcl::TResourceString SCellDurationError;
