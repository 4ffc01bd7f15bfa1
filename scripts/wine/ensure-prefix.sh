#!/usr/bin/env bash
# Creates the Wine prefix on first use; concurrent callers wait for the first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
# The marker names the prefix's architecture: a prefix of another one is made anew.
if [[ "$(cat "$WINEPREFIX/.ready" 2>/dev/null)" != "$WINEARCH" ]]; then
  rm -rf "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
  # There is no window manager under Xvfb: windows that wait for one to
  # acknowledge them stall each dialog for seconds.
  QUILLFORGE_ARCH=x86 system_wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  echo "$WINEARCH" > "$WINEPREFIX/.ready"
fi
