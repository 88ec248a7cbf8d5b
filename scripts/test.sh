#!/usr/bin/env bash
# Builds all six package builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test; also builds the optimised example and benchmarks, checks the installed package
# and runs the fuzz targets for a bounded time. Usage: scripts/test.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGV_SANITIZE=ON
cmake --build "$build" --parallel "$(nproc)"

# The optimised build of the main example and the benchmarks must build too.
release=${build}-release
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGV_BUILD_TESTS=OFF \
  -DGV_PACKAGE_VERSIONS=101
cmake --build "$release" --parallel "$(nproc)"
"$release/examples/planner_demo" > /dev/null
# Installed, the package is found by a program outside the tree.
rm -rf "$release-install" "$release-check"
cmake --install "$release" --prefix "$release-install" > /dev/null
cmake -S "$root/cmake/install-check" -B "$release-check" -G Ninja -DCMAKE_PREFIX_PATH="$release-install" > /dev/null
cmake --build "$release-check" > /dev/null
LD_LIBRARY_PATH="$release-install/lib" "$release-check/install_check"

# Fuzz targets run for a bounded time each when they exist.
if [ -x "$root/scripts/fuzz.sh" ]; then
  "$root/scripts/fuzz.sh"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
# Build the font cache once, so parallel test programs don't race to make it.
fc-cache >/dev/null 2>&1 || true
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
