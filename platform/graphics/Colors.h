// The colour type of the platform: $00BBGGRR, or a system colour, or one of the two markers.
#pragma once

#include <cstdint>

namespace vcl {

using TColor = int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

}  // namespace vcl
