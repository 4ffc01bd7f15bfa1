#!/usr/bin/env bash
# The main job, end to end: builds the module, registers it in a Wine prefix
# of its own, puts a test certificate into the current user's "MY" store,
# signs examples/sample.xml with scripts/sign.js under Windows Script Host,
# prints the signed document and verifies it with xmlsec1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(bash "$root/scripts/configure.sh")"
export WINEPREFIX="$build/demo-prefix"
source "$root/scripts/wine/env.sh"
source "$root/scripts/wine/session.sh"
"$root/scripts/wine/ensure-prefix.sh"

step() { echo "== $*" >&2; }

step "registering the control (regsvr32)"
wine regsvr32 /s "$(winepath -w "$build/bin/QuillforgePennaLiteAX.dll")"

step "installing the test certificates into \"MY\""
wine "$build/bin/test_certificates_setup.exe" >/dev/null
certificate="$build/tests/fixtures/certificates/rsa2048.cert.pem"
thumbprint="$(openssl x509 -in "$certificate" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')"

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
