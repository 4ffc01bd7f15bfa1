#!/usr/bin/env bash
# Installs what the build needs, builds the dependencies (cached) and
# configures the build tree. Prints the build directory. QUILLFORGE_ARCH
# picks the architecture: x86 (the default) builds in build/, x64 in
# build/x64/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/arch.sh"
build_root="${QUILLFORGE_BUILD:-$root/build}"
# The 64-bit tree's side-by-side test registers the 32-bit tree's module too.
case "$arch" in
x86) build="$build_root" options=() ;;
x64) build="$build_root/x64" options=(-DQUILLFORGE_X86_BUILD="$build_root") ;;
esac
bash "$root/scripts/install-packages.sh" >&2
deps="$(bash "$root/scripts/build-deps.sh")"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DDEPS_PREFIX="$deps" "${options[@]}" >&2
cmake --build "$build" -j "$(nproc)" >&2
echo "$build"
