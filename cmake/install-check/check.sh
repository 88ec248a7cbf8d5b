#!/usr/bin/env bash
# Installs a build to a fresh prefix and checks the installed tree the way a user meets it: the
# installed Enlister runs, a program builds against the package through find_package(Tembrel) and
# through pkg-config, includes <tembrel/GVPlanners.h> without Cairo or Pango on its include path,
# and every installed header compiles on its own. Nothing here uses LD_LIBRARY_PATH.
# Usage: cmake/install-check/check.sh <build-dir> <work-dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
prefix=$work/prefix
unset LD_LIBRARY_PATH

fail() {
  echo "install check: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" > /dev/null

# Headers that serve the implementation only (their first line starts with "// Internal") stay
# out of the tree.
internal=""
while IFS= read -r -d '' header; do
  if head -n 1 "$header" | grep -q '^// Internal'; then internal+=" $header"; fi
done < <(find "$prefix/include" -name '*.h' -print0)
[ -z "$internal" ] || fail "internal headers installed:$internal"

# The installed program finds its libraries; with no arguments it has nothing to do. It runs on
# a throw-away home and Wine prefix.
mkdir -p "$work/home"
rc=0
HOME="$work/home" WINEPREFIX="$work/home/.wine" "$prefix/bin/Enlister" > "$work/enlister.log" 2>&1 || rc=$?
if grep -q 'cannot open shared object' "$work/enlister.log" || [ "$rc" -gt 1 ]; then
  cat "$work/enlister.log" >&2
  fail "installed Enlister did not run (exit code $rc)"
fi

# No compile line of a consumer may name the include folders of Cairo or Pango.
check_no_private_includes() {
  local pattern='-(I|isystem ?)[^ "]*(cairo|pango)'
  if grep -Eiq -- "$pattern" "$1"; then
    grep -Eio -- "$pattern[^ \"]*" "$1" | sort -u >&2
    fail "$2 compiles with Cairo or Pango include folders"
  fi
}

# find_package(Tembrel)
cmake -S "$here" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" > /dev/null
cmake --build "$work/cmake" > /dev/null
check_no_private_includes "$work/cmake/compile_commands.json" "the find_package(Tembrel) program"
"$work/cmake/install_check"

# pkg-config
pc=$(find "$prefix" -name tembrel-10130.pc)
[ -n "$pc" ] || fail "tembrel-10130.pc not installed"
flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs tembrel-10130)
libdir=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --variable=libdir tembrel-10130)
line="c++ -std=c++20 -Wall -Wextra -Werror -Wno-unused-parameter $here/main.cpp"
line+=" -o $work/pkg_config_check $flags -Wl,-rpath,$libdir"
echo "$line" > "$work/pkg_config_check.cmd"
check_no_private_includes "$work/pkg_config_check.cmd" "the pkg-config program"
$line
"$work/pkg_config_check"
