#!/usr/bin/env bash
# Runs PowerShell 7, installed into the cache on first use, without a profile
# or prompts; what it keeps between runs (settings, module analysis cache,
# history) goes to the cache folder, not to the user's home.
#   pwsh.sh <pwsh arguments...>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
pwsh="$(bash "$here/install-powershell.sh")"
source "$here/environment.sh"
exec "$pwsh" -NoProfile -NonInteractive "$@"
