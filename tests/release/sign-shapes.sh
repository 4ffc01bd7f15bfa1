#!/usr/bin/env bash
# The released modules, registered side by side in a copy of the prefix,
# sign the documents of documents/ in the shapes of sign-shapes.js through
# the cscript of each bitness: <work dir>/<shape>.<x86|x64>.signed.xml.
#   sign-shapes.sh <bin dir> <certificate dir> <work dir> <32-bit module> <64-bit module>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../hosts/host-prefix.sh"
export QUILLFORGE_ARCH=x64
host_prefix "$1" "$2" "$3" "$5"
QUILLFORGE_ARCH=x86 register_module "$(windows_path "$4")"
for arch in x64 x86; do
  mkdir -p "$work/$arch"
  QUILLFORGE_ARCH="$arch" system_wine cscript //nologo "$(windows_path "$here/sign-shapes.js")" \
    "$(windows_path "$here/documents")" "$(windows_path "$work/$arch")" "$(thumbprint rsa2048)" \
    >"$work/sign.$arch.log" 2>&1 || { fail "the $arch cscript did not sign every shape:"; cat "$work/sign.$arch.log"; }
  for file in "$work/$arch"/*.signed.xml; do
    [[ -f $file ]] && mv "$file" "$work/$(basename "$file" .signed.xml).$arch.signed.xml"
  done
done
finish
