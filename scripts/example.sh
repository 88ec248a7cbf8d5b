#!/usr/bin/env bash
# Builds the library and runs the examples. Usage: scripts/example.sh [build-dir]
# GV_JOBS sets the number of parallel build jobs (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
jobs=${GV_JOBS:-$(nproc)}

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGV_BUILD_TESTS=OFF -DGV_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$jobs" --target planner_demo day_planner_demo planner_app
"$build/examples/planner_demo"
# The day planner over an SQLite calendar: a PNG of the week and a two-page PDF print.
mkdir -p "$build/day_planner_demo"
"$build/examples/day_planner_demo" "$build/day_planner_demo"
# The planner application on its own SQLite calendar: a window when a display is present (the
# form stays until it is closed), otherwise pictures of its four views and a print of its day view.
mkdir -p "$build/planner_app"
"$build/examples/planner_app/planner_app" --out "$build/planner_app"
