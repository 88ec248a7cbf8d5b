#!/usr/bin/env bash
# Builds all six package builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test; also builds the optimised example and benchmarks, checks the installed package
# and runs the fuzz targets for a bounded time. Usage: scripts/test.sh [build-dir]
# GV_JOBS sets the number of parallel jobs (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
jobs=${GV_JOBS:-$(nproc)}
export GV_JOBS=$jobs

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGV_SANITIZE=ON
cmake --build "$build" --parallel "$jobs"

# The optimised build of the main example and the benchmarks must build too.
release=${build}-release
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGV_BUILD_TESTS=OFF \
  -DGV_PACKAGE_VERSIONS=101
cmake --build "$release" --parallel "$jobs"
"$release/examples/planner_demo" > /dev/null
# The day planner example writes its calendar, picture and print into a folder of its own.
rm -rf "$release/day_planner_demo" && mkdir -p "$release/day_planner_demo"
"$release/examples/day_planner_demo" "$release/day_planner_demo" > /dev/null
rm -rf "$release/planner_app" && mkdir -p "$release/planner_app" && "$release/examples/planner_app/planner_app" --headless --out "$release/planner_app" > /dev/null
# Installed to a fresh prefix, the tree works on its own: the programs run, and a program outside
# the tree builds with find_package(Tembrel) and with pkg-config.
"$root/cmake/install-check/check.sh" "$release" "$release-install-check"

# The fuzz targets run for 60 seconds each.
"$root/scripts/fuzz.sh" 60 "$build-fuzz"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
# Build the font cache once, so parallel test programs don't race to make it.
fc-cache >/dev/null 2>&1 || true
# The tests of real windows need an X server: a virtual one, where the tests must not skip.
if command -v xvfb-run >/dev/null 2>&1; then
  GV_REQUIRE_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1200x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
else
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
fi

# The scalar raster kernels (what processors without SSE2 draw with): the graphics tests and the
# week frame's reference picture, built with GV_SIMD off in a build of one package version.
scalar=${build}-scalar
cmake -S "$root" -B "$scalar" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGV_SANITIZE=ON -DGV_SIMD=OFF \
  -DGV_PACKAGE_VERSIONS=101 -DGV_BUILD_EXAMPLES=OFF -DGV_BUILD_BENCH=OFF -DGV_BUILD_HELPER=OFF
cmake --build "$scalar" --parallel "$jobs" --target test_platform_graphics test_package_weekframe
"$scalar/tests/platform/graphics/test_platform_graphics"
"$scalar/tests/package/weekframe/test_package_weekframe"
