#!/usr/bin/env bash
# Starts the prefix's wineserver for the whole session (the session's end
# stops it), and the prefix's services with it. Left to the first program of
# the session, they would hold that program's output open until the session
# ends: under ctest, a test would then seem to run until every other test has
# ended, and to hang when any other test hangs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# Exit code 2: a server of the prefix is running already, and it stays.
wineserver -p || [[ $? -eq 2 ]]
wine cmd /c exit </dev/null >/dev/null 2>&1
