#!/usr/bin/env bash
# Builds the module and puts what a Windows user needs into one folder:
# the DLL, the signing script, the example page and sample, and the README.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(bash "$root/scripts/configure.sh")"
release="$build/release"
rm -rf "$release"
mkdir -p "$release/examples"
cp "$build/bin/QuillforgePennaLiteAX.dll" "$root/scripts/sign.js" "$root/README.md" "$release/"
cp "$root"/examples/* "$release/examples/"
echo "$release"
