#!/usr/bin/env bash
# Builds both modules and runs the whole test suite for each under Wine: the
# 32-bit tree (build/) and then the 64-bit one (build/x64/), each in a 64-bit
# prefix of its own. ctest arguments pass through to both runs;
# QUILLFORGE_ARCH=x86 or x64 runs one of them only. Then the sources'
# format (scripts/format.sh) and clang-tidy over each tree (scripts/tidy.sh:
# the trees' findings differ, size_t's width and a struct's padding). Every
# step runs, so that one failure hides no other; fails when any fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
archs=(x86 x64)
[[ -n "${QUILLFORGE_ARCH:-}" ]] && archs=("$QUILLFORGE_ARCH")
# The 64-bit tree's side-by-side test registers the 32-bit module: both are
# built before either suite runs.
declare -A build
for arch in "${archs[@]}"; do
  build[$arch]="$(QUILLFORGE_ARCH="$arch" bash "$root/scripts/configure.sh")"
done
status=0
for arch in "${archs[@]}"; do
  echo "== the $arch module's suite" >&2
  (
    export QUILLFORGE_ARCH="$arch" WINEPREFIX="${build[$arch]}/wineprefix"
    source "$root/scripts/wine/session.sh"
    "$root/scripts/wine/ensure-prefix.sh"
    "$root/scripts/wine/start-services.sh"
    cd "${build[$arch]}"
    # Wine's X11 driver under Xvfb now and then ends a program with an X
    # error while a window opens (BadMatch in X_CreateGC, once in signer_test
    # as a message box opened): a test that fails runs once more, and the
    # failed run's output stays in the log.
    ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)" "$@"
  ) || status=1
done
echo "== the format check" >&2
bash "$root/scripts/format.sh" --check || status=1
for arch in "${archs[@]}"; do
  echo "== clang-tidy over the $arch tree" >&2
  QUILLFORGE_ARCH="$arch" bash "$root/scripts/tidy.sh" || status=1
done
exit $status
