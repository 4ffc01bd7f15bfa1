#!/usr/bin/env bash
# windows/verify.js run by Wine's cscript (of the tree's bitness) on what
# sign.js signed: a document signed with the chained certificate, whose root
# the prefix trusts, verifies and is trusted, also read as UTF-16LE; a copy
# with one element more is invalid, with the reference named; one signed with
# a self-signed certificate is valid but not trusted, and valid with
# --no-trust; a document signed twice reports each signature in its own
# block. Each outcome has its exit status and the report's lines, the
# control's LastError after "verify.js: ", and no box.
# sign.js is the one beside verify.js; the module is the bin dir's unless named.
#   verify-js-test.sh <bin dir> <certificate dir> <work dir> <verify.js> [<module>]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/host-prefix.sh"
host_prefix "$1" "$2" "$3" "${5:-}"
verify_js="$(windows_path "$4")"
sign_js="$(windows_path "$(dirname "$4")/sign.js")"
printf '<Rechnung Nummer="7"><Kunde>Jürgen Müller</Kunde><Betrag Währung="EUR">12.50</Betrag></Rechnung>\n' \
  >"$work/document.xml"
printf '<doc><open></doc>\n' >"$work/broken.xml"

# cscript with the arguments, its exit status in $status and what it printed in $work/<log>.
run() {  # <log> <script> <arguments...>
  local log="$1"; shift
  status=0
  LC_ALL=C.UTF-8 system_wine cscript //nologo "$@" >"$work/$log.raw" 2>&1 || status=$?
  tr -d '\r' <"$work/$log.raw" >"$work/$log"
}

sign() {  # <certificate> <document> <output>
  run sign.log "$sign_js" "$(windows_path "$2")" "$(thumbprint "$1")" "$(windows_path "$3")"
  [[ $status -eq 0 ]] || { fail "sign.js with $1 ended with status $status:"; cat "$work/sign.log"; }
}

# verify.js on a file: its status and every line expected, in that order among what it printed.
expect() {  # <description> <status> <file> [--no-trust] -- <lines...>
  local description="$1" expected="$2" file="$3"; shift 3
  local options=()
  while [[ $1 != -- ]]; do options+=("$1"); shift; done
  shift
  run verify.log "$verify_js" "$(windows_path "$file")" "${options[@]}"
  local missing=() last=0 number
  for line in "$@"; do
    number="$(tail -n +"$((last + 1))" "$work/verify.log" | grep -nxF -m1 -- "$line" | cut -d: -f1)" || true
    if [[ -n $number ]]; then last=$((last + number)); else missing+=("$line"); fi
  done
  [[ $status -eq $expected && ${#missing[@]} -eq 0 ]] && return
  fail "$description: status $status, expected $expected; missing or out of order:"
  printf '  %s\n' "${missing[@]}"
  echo "it printed:"
  cat "$work/verify.log"
}

subject() { openssl x509 -in "$certs/$1.cert.pem" -noout -subject -nameopt RFC2253 | sed 's/^subject=//'; }
rsa_sha1=http://www.w3.org/2000/09/xmldsig#rsa-sha1

start_boxes verify-js
sign chained "$work/document.xml" "$work/trusted.xml"
sign rsa2048 "$work/document.xml" "$work/untrusted.xml"
tampered_copy "$work/trusted.xml" "$work/tampered.xml" || fail "no Signature to tamper with"
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$work/trusted.xml"; } >"$work/trusted.utf16.xml"
# The second signature covers the first; the first now covers the second, which was not there when it was made.
sign rsa2048 "$work/trusted.xml" "$work/twice.xml"

trusted=("signature 1: valid" "  signer:       $(subject chained)" "  thumbprint:   $(thumbprint chained)"
         "  method:       $rsa_sha1" "  trust:        trusted" '  reference:    ""=/')
expect "trusted" 0 "$work/trusted.xml" -- "${trusted[@]}"
expect "trusted, read as UTF-16LE" 0 "$work/trusted.utf16.xml" -- "${trusted[@]}"
expect "tampered" 6 "$work/tampered.xml" -- \
  "signature 1: invalid: reference '' does not match its digest" "  trust:        not checked" '  reference:    ""=/' \
  "verify.js: Signature 1 is invalid: reference '' does not match its digest."
expect "untrusted" 7 "$work/untrusted.xml" -- \
  "signature 1: valid" "  signer:       $(subject rsa2048)" "  thumbprint:   $(thumbprint rsa2048)"
untrusted_status="$(sed -n 's/^  trust:        //p' "$work/verify.log")"
[[ -n $untrusted_status && $untrusted_status != trusted && $untrusted_status != "not checked" ]] ||
  fail "untrusted: the trust line is '$untrusted_status'"
grep -qxF "verify.js: Signature 1 is not trusted: $untrusted_status." "$work/verify.log" ||
  { fail "untrusted: LastError does not name the chain's status '$untrusted_status':"; cat "$work/verify.log"; }
expect "untrusted, --no-trust" 0 "$work/untrusted.xml" --no-trust -- \
  "signature 1: valid" "  signer:       $(subject rsa2048)" "  trust:        not checked"
expect "signed twice" 6 "$work/twice.xml" -- \
  "signature 1: invalid: reference '' does not match its digest" \
  "signature 2: valid" "  signer:       $(subject rsa2048)" \
  "verify.js: Signature 1 is invalid: reference '' does not match its digest."

expect "no signature" 5 "$work/document.xml" -- "verify.js: The document holds no signature."
expect "not well-formed" 5 "$work/broken.xml" -- "verify.js: Error parsing XML document!"
expect "missing document" 1 "$work/none.xml" -- "verify.js: no such file: $(windows_path "$work/none.xml")"
run usage.log "$verify_js"
[[ $status -eq 2 ]] && grep -qF "verify.js: usage: cscript //nologo verify.js document.xml [--no-trust]" \
  "$work/usage.log" || { fail "no arguments: status $status"; cat "$work/usage.log"; }
run usage.log "$verify_js" "$(windows_path "$work/trusted.xml")" "$(windows_path "$work/untrusted.xml")"
[[ $status -eq 2 ]] || fail "two documents: status $status, expected 2"
stop_boxes
[[ ! -s "$boxes" ]] || { fail "boxes were shown:"; cat "$boxes"; }
finish
