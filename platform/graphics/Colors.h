// Colours: a TColor is $00BBGGRR; clNone and clDefault are the two special values.
#pragma once

#include <cstdint>

namespace vcl {

using TColor = int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

}  // namespace vcl
