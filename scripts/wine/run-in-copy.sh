#!/usr/bin/env bash
# Runs a Windows program in a throwaway copy of the prefix that WINEPREFIX
# names: a user profile of its own, for a test that changes what the other
# programs share (the profile's key containers).
#   run-in-copy.sh <work dir> <program> [arguments...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/prefix-copy.sh"
work="$1"
shift
prefix_copy "$work"
trap 'end_prefix_copy "$work"' EXIT
wine "$@"
