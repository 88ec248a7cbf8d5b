#!/usr/bin/env bash
# Times the library's 1920 x 1080 week against a JavaScript calendar in headless Chromium, the
# same items, paired samples in one run, at 100, 1,000 and 10,000 items in the week, and prints
# each side's median and the ratio for "next week" and "first frame". Installs what is missing
# (Chromium, Node.js, the calendar under build/browser), builds week_sampler in a Release build.
# Usage: scripts/bench-browser.sh [--counts 100,1000,10000] [--samples 30,20,7] [--warmup 4]
#                                 [--screenshot DIR]
# GV_BENCH_BUILD sets the build folder (default build/rel), GV_JOBS the build jobs (default 3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GV_BENCH_BUILD:-$root/build/rel}
jobs=${GV_JOBS:-3}
work=$root/build/browser

"$root/scripts/deps.sh"
need=()
command -v chromium >/dev/null || need+=(chromium)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}"
fi

# The calendar, at the version pinned beside the page.
mkdir -p "$work/run"
if ! cmp -s "$root/bench/browser/package.json" "$work/package.json" ||
   [ ! -f "$work/node_modules/fullcalendar-scheduler/index.global.min.js" ]; then
  cp "$root/bench/browser/package.json" "$work/package.json"
  (cd "$work" && npm install --no-audit --no-fund --no-package-lock --loglevel=error)
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGV_BUILD_TESTS=OFF \
    -DGV_PACKAGE_VERSIONS=101 "${launcher[@]}"
fi
cmake --build "$build" --parallel "$jobs" --target week_sampler

node "$root/bench/browser/compare.mjs" --sampler "$build/bench/week_sampler" \
  --calendar "$work/node_modules/fullcalendar-scheduler/index.global.min.js" --work "$work/run" \
  "$@"
