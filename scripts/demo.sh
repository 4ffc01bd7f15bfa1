#!/usr/bin/env bash
# The main job, end to end, for both architectures: builds the 32-bit and the
# 64-bit module, registers both in a 64-bit Wine prefix of its own (each with
# the regsvr32 of its bitness), puts a test certificate into the current
# user's "MY" store, signs examples/sample.xml with windows/sign.js through
# the 64-bit cscript and through the 32-bit one (syswow64), prints the signed
# documents and verifies each with xmlsec1 and with the control's Verify
# (windows/verify.js).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
declare -A build
for arch in x86 x64; do
  build[$arch]="$(QUILLFORGE_ARCH="$arch" bash "$root/scripts/configure.sh")"
done
build="${build[x86]}"
export WINEPREFIX="$build/demo-prefix"

step() { echo "== $*" >&2; }

step "installing the test certificates into \"MY\""
source "$root/scripts/wine/signing-session.sh"
certificate="$certs/rsa2048.cert.pem"
thumbprint="$(test_thumbprint rsa2048)"
out="$build/demo"
mkdir -p "$out"
cp "$root/examples/sample.xml" "$out/sample.xml"

for arch in x64 x86; do
  step "registering the $arch control (the $arch regsvr32)"
  QUILLFORGE_ARCH="$arch" system_wine regsvr32 /s "$(winepath -w "${build[$arch]}/bin/QuillforgePennaLiteAX.dll")"
done
for arch in x64 x86; do
  signed="$out/sample.$arch.signed.xml"
  step "signing examples/sample.xml with certificate $thumbprint (the $arch cscript, sign.js)"
  "$(QUILLFORGE_ARCH="$arch" system_loader)" "$(QUILLFORGE_ARCH="$arch" system_program cscript)" \
    //nologo "$(winepath -w "$root/windows/sign.js")" \
    "$(winepath -w "$out/sample.xml")" "$thumbprint" "$(winepath -w "$signed")"
  step "signed document ($signed)"
  cat "$signed"
  echo
  step "verifying the $arch output with xmlsec1, the certificate as trust anchor"
  xmlsec1 --verify --enabled-key-data x509 --trusted-pem "$certificate" "$signed"
  # The test certificate is self-signed and in no trusted store: its trust is not what this shows.
  step "checking the $arch output with the control's Verify (the $arch cscript, verify.js --no-trust)"
  "$(QUILLFORGE_ARCH="$arch" system_loader)" "$(QUILLFORGE_ARCH="$arch" system_program cscript)" \
    //nologo "$(winepath -w "$root/windows/verify.js")" "$(winepath -w "$signed")" --no-trust
done
