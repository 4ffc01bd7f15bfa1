#!/usr/bin/env bash
# The main job, end to end: builds the module, registers it in a Wine prefix
# of its own, puts a test certificate into the current user's "MY" store,
# signs examples/sample.xml with scripts/sign.js under Windows Script Host,
# prints the signed document and verifies it with xmlsec1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(bash "$root/scripts/configure.sh")"
export WINEPREFIX="$build/demo-prefix"

step() { echo "== $*" >&2; }

step "installing the test certificates into \"MY\""
source "$root/scripts/wine/signing-session.sh"
certificate="$certs/rsa2048.cert.pem"
thumbprint="$(test_thumbprint rsa2048)"

step "registering the control (regsvr32)"
wine regsvr32 /s "$(winepath -w "$build/bin/QuillforgePennaLiteAX.dll")"

out="$build/demo"
mkdir -p "$out"
cp "$root/examples/sample.xml" "$out/sample.xml"
step "signing examples/sample.xml with certificate $thumbprint (cscript sign.js)"
# A failure shows a message box that nobody here can press: give up in time.
timeout 300 wine cscript //nologo "$(winepath -w "$root/scripts/sign.js")" \
  "$(winepath -w "$out/sample.xml")" "$thumbprint" "$(winepath -w "$out/sample.signed.xml")"

step "signed document ($out/sample.signed.xml)"
cat "$out/sample.signed.xml"
echo

step "verifying with xmlsec1, the certificate as trust anchor"
xmlsec1 --verify --enabled-key-data x509 --trusted-pem "$certificate" "$out/sample.signed.xml"
