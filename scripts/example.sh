#!/usr/bin/env bash
# Builds the library and runs the main example. Usage: scripts/example.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGV_BUILD_TESTS=OFF -DGV_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target planner_demo
"$build/examples/planner_demo"
