#!/usr/bin/env bash
# Starts the prefix's wineserver, and the prefix's services with it, before
# the programs of a session. Left to the first program, the services would
# hold that program's output open until the session ends: under ctest, a test
# would then seem to run until every other test has ended, and to hang when
# any other test hangs. The server stays for 60 s after the last program (the
# session's end stops it sooner), so short gaps between programs keep it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# Exit code 2: a server of the prefix is running already, and it stays.
wineserver -p60 || [[ $? -eq 2 ]]
QUILLFORGE_ARCH=x86 system_wine cmd /c exit </dev/null >/dev/null 2>&1
