#!/usr/bin/env bash
# Installs a build to a fresh prefix and checks the installed tree the way a user meets it: the
# shared libraries carry versioned SONAMEs with their development links, the package exports its
# design-time entry point and no bare Register, the installed Enlister runs, and under g++ and
# clang++ with -Wall -Wextra -Werror a program per library builds and runs through its
# find_package(Tembrel) target and through its pkg-config file, with nothing but the installed
# include/ on its include path, and every installed header compiles on its own. Nothing here uses
# LD_LIBRARY_PATH or adds a flag of its own to what the targets and .pc files give.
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

# One .pc file per library: the platform, the SDL host, the Outlook server and the package build.
pc=$(find "$prefix" -name tembrel-10130.pc)
[ -n "$pc" ] || fail "tembrel-10130.pc not installed"
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
modules="tembrel-platform tembrel-sdlhost tembrel-outlookserver tembrel-10130"
for module in $modules; do
  [ -f "$PKG_CONFIG_PATH/$module.pc" ] || fail "$module.pc not installed"
done
libdir=$(pkg-config --variable=libdir tembrel-10130)
version=$(pkg-config --modversion tembrel-10130)
major=${version%%.*}

# Each shared library is installed as lib<name>.so.<major>, the name the programs link to, with
# the development link lib<name>.so beside it.
for lib in TembrelPlatform TembrelSDLHost TembrelOutlookServer Tembrel10130; do
  [ -e "$libdir/lib$lib.so" ] || fail "lib$lib.so not installed in $libdir"
done
for dev in "$libdir"/libTembrel*.so; do
  name=$(basename "$dev")
  [ -L "$dev" ] || fail "$name is not a link to the versioned library"
  soname=$(readelf -d "$dev" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
  [ "$soname" = "$name.$major" ] || fail "$name has SONAME '$soname', not $name.$major"
  [ -e "$libdir/$soname" ] && [ "$(readlink -f "$libdir/$soname")" = "$(readlink -f "$dev")" ] ||
    fail "$name does not lead to $soname"
done

# The IDE's entry point is the only registration symbol a package exports: a global Register
# would collide with a program's own.
for lib in "$libdir"/libTembrel*.so; do
  symbols=$(nm -D --defined-only "$lib")
  if grep -q ' _Z8Register' <<< "$symbols"; then
    fail "$(basename "$lib") exports a global Register: $(grep -o '_Z8Register[^ ]*' <<< "$symbols" | head -1)"
  fi
done
for lib in "$libdir"/libTembrel[0-9]*30.so; do
  nm -D --defined-only "$lib" | grep -qw vclRegisterPackage || fail "$(basename "$lib") exports no vclRegisterPackage"
done

# The installed program finds its libraries and prints its usage. It runs on a throw-away home
# and Wine prefix.
mkdir -p "$work/home"
rc=0
HOME="$work/home" WINEPREFIX="$work/home/.wine" "$prefix/bin/Enlister" --help > "$work/enlister.log" 2>&1 || rc=$?
if [ "$rc" -ne 0 ] || ! grep -q 'Usage' "$work/enlister.log"; then
  cat "$work/enlister.log" >&2
  fail "installed Enlister did not run (exit code $rc)"
fi

# A consumer's compile lines name no include folder but the installed include/: neither the
# platform's own folders (whose bare names rtl/, db/, ... would collide with a program's) nor
# those of Cairo, Pango or the other libraries the platform links privately.
include_root=$(realpath "$prefix/include")
check_include_folders() {
  local folder others=""
  while IFS= read -r folder; do
    [ "$(realpath -m "$folder")" = "$include_root" ] || others+=" $folder"
  done < <(grep -Eo -- '-(I|isystem|iquote|idirafter) ?[^ "]+' "$1" | sed -E 's/^-(I|isystem|iquote|idirafter) ?//')
  [ -z "$others" ] || fail "$2 compiles with include folders other than $include_root:$others"
}

# The programs: one per library, named by its CMake target and its .pc file.
programs="install_check:main.cpp:tembrel-10130 platform_check:platform.cpp:tembrel-platform
  sdl_check:sdl.cpp:tembrel-sdlhost outlook_check:outlook.cpp:tembrel-outlookserver"
run_program() {
  local exe=$1
  case $(basename "$exe") in
    # Without a display the SDL host refuses and the program says why.
    sdl_check*) env -u DISPLAY -u WAYLAND_DISPLAY "$exe" ;;
    outlook_check*) rm -rf "$exe.store" && mkdir -p "$exe.store" && "$exe" "$exe.store" ;;
    *) "$exe" ;;
  esac
}

for cxx in g++ clang++; do
  # find_package(Tembrel), with the header check.
  out=$work/cmake-$cxx
  cmake -S "$here" -B "$out" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" > /dev/null
  cmake --build "$out" ${GV_JOBS:+--parallel "$GV_JOBS"} > "$out.log" 2>&1 || {
    cat "$out.log" >&2
    fail "the find_package(Tembrel) programs or the installed headers do not build with $cxx"
  }
  check_include_folders "$out/compile_commands.json" "the find_package(Tembrel) build with $cxx"
  for entry in $programs; do
    run_program "$out/${entry%%:*}"
  done

  # pkg-config: the README's line.
  for entry in $programs; do
    IFS=: read -r name source module <<< "$entry"
    exe=$work/pkg-config-$cxx/$name
    mkdir -p "$(dirname "$exe")"
    line="$cxx -std=c++20 -Wall -Wextra -Werror $here/$source -o $exe $(pkg-config --cflags --libs "$module")"
    echo "$line" > "$exe.cmd"
    check_include_folders "$exe.cmd" "the $module.pc program with $cxx"
    $line || fail "the $module.pc program does not build with $cxx"
    run_program "$exe"
  done
done
