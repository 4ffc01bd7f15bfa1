#!/usr/bin/env bash
# Builds everything and runs the whole test suite under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(bash "$root/scripts/configure.sh")"
export WINEPREFIX="$build/wineprefix"
source "$root/scripts/wine/session.sh"
"$root/scripts/wine/ensure-prefix.sh"
"$root/scripts/wine/start-services.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
