#!/usr/bin/env bash
# Runs a Windows program in a throwaway copy of the prefix that WINEPREFIX
# names: a user profile of its own, for a test that changes what the other
# programs share (the profile's key containers). The copy, its wineserver and
# its services go when the program ends.
#   run-in-copy.sh <work dir> <program> [arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$1"
shift
"$here/ensure-prefix.sh"
rm -rf "$work"
mkdir -p "$work"
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX="$work/prefix"
source "$here/env.sh"
# Message boxes need a display; ctest runs hand theirs down.
[[ -n "${DISPLAY:-}" ]] || source "$here/session.sh"
_copy_end() {
  wineserver -k >/dev/null 2>&1 || true
  if declare -F _session_end >/dev/null; then _session_end; fi
  rm -rf "$work"
}
trap _copy_end EXIT
"$here/start-services.sh"
wine "$@"
