#!/usr/bin/env bash
# Where Sign spends its time: a sampling profile of Sign on one generated
# document (10 MB by default), by phase and by function. Uses a build of its
# own (build-profile/) that keeps the symbol table and frame pointers, with
# dependencies built the same way.
#   bash benchmarks/profile.sh [bytes] [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bytes="${1:-10485760}"
runs="${2:-3}"
frame_pointers="-O2 -fno-omit-frame-pointer"
build="$(QUILLFORGE_BUILD="$root/build-profile" CMAKE_BUILD_TYPE=RelWithDebInfo CXXFLAGS="$frame_pointers" \
  QUILLFORGE_DEPS_FLAGS="$frame_pointers" bash "$root/scripts/configure.sh")"
export WINEPREFIX="$build/bench-prefix"
source "$root/scripts/wine/signing-session.sh"

thumbprint="$(test_thumbprint rsa2048)"
work="$build/bench"
mkdir -p "$work"
doc="$work/doc-$bytes.xml"
[[ -f $doc ]] || python3 "$root/benchmarks/make-document.py" "$bytes" "$doc"
wine "$build/bin/sign_benchmark.exe" "$thumbprint" "$runs" "$(winepath -w "$doc")" \
  --profile "$(winepath -w "$work/samples.txt")" | tr -d '\r'

dll="$build/bin/QuillforgePennaLiteAX.dll"
python3 "$root/benchmarks/symbolise.py" "$work/samples.txt" "$dll"
