#!/usr/bin/env bash
# Runs one of our test programs in a registered copy of the build's prefix,
# then verifies with xmlsec1 each document it signed into its output folder
# (<certificate>.<case>.signed.xml), as many as it should have signed.
#   run-host-program.sh <bin dir> <certificate dir> <work dir> <program.exe> [<signed documents>]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/host-prefix.sh"
host_prefix "$1" "$2" "$3"
out="$work/out"
mkdir -p "$out"

HOST_TEST_OUTPUT="$(windows_path "$out")" wine "$bin/$4" || fail "$4 failed"

shopt -s nullglob
signed=("$out"/*.signed.xml)
(( ${#signed[@]} == ${5:-0} )) || fail "${#signed[@]} signed documents, expected ${5:-0}"
for file in "${signed[@]}"; do
  cert="$(basename "$file" | cut -d. -f1)"
  expect_verified "$(basename "$file")" "$file" --enabled-key-data x509 --trusted-pem "$certs/$cert.cert.pem"
done
finish
