#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time on its committed seed corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build/fuzz}
mkdir -p "$build"

cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then
  echo "fuzz.sh: clang++ not found (scripts/deps.sh installs it)" >&2
  exit 1
fi

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
       -fno-omit-frame-pointer -Wall -Wextra -Werror -Wno-unused-parameter -I"$root/platform")

# The reader needs only the object model and the classes layer.
sources=("$root"/platform/rtl/*.cpp "$root"/platform/classes/*.cpp)

echo "fuzz.sh: building form_reader"
"$cxx" "${flags[@]}" "${sources[@]}" "$root/tests/fuzz/FormReaderFuzz.cpp" -o "$build/form_reader"

# Work on a copy so that new inputs the fuzzer finds do not land in the committed corpus.
work="$build/corpus/form_reader"
rm -rf "$work"
mkdir -p "$work"
cp "$root"/tests/fuzz/corpus/form_reader/* "$work/"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "fuzz.sh: running form_reader for ${seconds}s"
"$build/form_reader" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/tests/fuzz/form_reader.dict" -artifact_prefix="$build/" -print_final_stats=1 "$work" 2>"$build/form_reader.log" || {
  tail -n 60 "$build/form_reader.log" >&2
  exit 1
}
tail -n 12 "$build/form_reader.log"
