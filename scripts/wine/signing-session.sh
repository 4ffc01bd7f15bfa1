# Sourced by the scripts that sign with the test certificates (the demo, the
# benchmarks), with $root and $build set and WINEPREFIX naming their prefix:
# starts the session, creates the prefix, puts the test certificates into the
# current user's "MY" store, and offers $certs and `test_thumbprint <name>`.
source "$root/scripts/wine/env.sh"
source "$root/scripts/wine/session.sh"
"$root/scripts/wine/ensure-prefix.sh"
"$root/scripts/wine/start-services.sh"
wine "$build/bin/test_certificates_setup.exe" >/dev/null
certs="$build/tests/fixtures/certificates"

test_thumbprint() {  # <certificate name>: SHA-1, upper-case hexadecimal
  openssl x509 -in "$certs/$1.cert.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g'
}
