#!/usr/bin/env bash
# Creates the Wine prefix on first use; concurrent callers wait for the first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
# The marker names the prefix's architecture and the test certificates that
# the build made for it (their data beside the prefix, where a build tree
# has them; a copy of the prefix has none and keeps its marker): a prefix of
# another architecture, or one whose stores hold the certificates of an
# earlier build, is made anew.
ready="$(cat "$WINEPREFIX/.ready" 2>/dev/null || true)"
wanted="$WINEARCH"
if [[ -f "$WINEPREFIX.certificates" ]]; then
  wanted+=" $(sha256sum < "$WINEPREFIX.certificates" | cut -c1-16)"
fi
if [[ "${ready%% *}" != "$WINEARCH" || ( -f "$WINEPREFIX.certificates" && "$ready" != "$wanted" ) ]]; then
  rm -rf "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
  # There is no window manager under Xvfb: windows that wait for one to
  # acknowledge them stall each dialog for seconds.
  QUILLFORGE_ARCH=x86 system_wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  echo "$wanted" > "$WINEPREFIX/.ready"
fi
