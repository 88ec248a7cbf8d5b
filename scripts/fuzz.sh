#!/usr/bin/env bash
# Builds the fuzz targets with clang (CMake option GV_BUILD_FUZZ: libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time on its committed seed corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build/fuzz}
jobs=${GV_JOBS:-$(nproc)}

cxx=$(command -v clang++ || command -v clang++-14 || true)
cc=$(command -v clang || command -v clang-14 || true)
if [ -z "$cxx" ] || [ -z "$cc" ]; then
  echo "fuzz.sh: clang not found (scripts/deps.sh installs it)" >&2
  exit 1
fi

# The platform and one package build with clang (warnings are errors there as with g++), and the
# fuzz targets against them; the tests, benchmarks, examples and helper are left to the regular
# builds.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DGV_BUILD_FUZZ=ON -DGV_BUILD_TESTS=OFF -DGV_BUILD_BENCH=OFF -DGV_BUILD_EXAMPLES=OFF \
  -DGV_BUILD_HELPER=OFF -DGV_PACKAGE_VERSIONS=101 > /dev/null
echo "fuzz.sh: building"
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in form_reader outlook_filter; do
  # Work on a copy so that new inputs the fuzzer finds do not land in the committed corpus.
  work="$build/corpus/$target"
  rm -rf "$work"
  mkdir -p "$work"
  cp "$root"/tests/fuzz/corpus/"$target"/* "$work/"
  echo "fuzz.sh: running ${target} for ${seconds}s"
  "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/tests/fuzz/$target.dict" -artifact_prefix="$build/" -print_final_stats=1 "$work" \
    2>"$build/$target.log" || {
    tail -n 60 "$build/$target.log" >&2
    exit 1
  }
  tail -n 12 "$build/$target.log"
done
