#!/usr/bin/env bash
# Installs what the build needs, builds the dependencies (cached) and
# configures the build tree. Prints the build directory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLFORGE_BUILD:-$root/build}"
bash "$root/scripts/install-packages.sh" >&2
deps="$(bash "$root/scripts/build-deps.sh")"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
  -DDEPS_PREFIX="$deps" >&2
cmake --build "$build" -j "$(nproc)" >&2
echo "$build"
