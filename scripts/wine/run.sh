#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's prefix (ctest's emulator).
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/env.sh"
"$here/ensure-prefix.sh"
exec wine "$@"
