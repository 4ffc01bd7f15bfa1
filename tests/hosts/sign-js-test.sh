#!/usr/bin/env bash
# windows/sign.js run by Wine's cscript on documents with text outside ASCII,
# read as UTF-8 and as UTF-16LE with a byte order mark: the signed output is
# UTF-8, keeps the text and passes xmlsec1. A thumbprint that names no
# certificate writes nothing, shows no box and ends with status 1.
#   sign-js-test.sh <bin dir> <certificate dir> <work dir> <sign.js>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/host-prefix.sh"
host_prefix "$1" "$2" "$3"
sign_js="$(windows_path "$4")"
text='<Bestellung Kunde="Jürgen Müller"><Artikel>Füller – 12 € – 日本語 😀</Artikel></Bestellung>'
printf '%s\n' "$text" >"$work/utf8.xml"
{ printf '\xff\xfe'; printf '<?xml version="1.0" encoding="UTF-16"?>\n%s\n' "$text" | iconv -f UTF-8 -t UTF-16LE; } \
  >"$work/utf16.xml"

sign() {  # <description> <arguments...>: sign.js must succeed
  local description="$1"; shift
  system_wine cscript //nologo "$sign_js" "$@" || fail "$description: sign.js ended with status $?"
}

expect_signed() {  # <description> <output file>
  [[ -f "$2" ]] || { fail "$1: no output"; return; }
  expect_verified "$1" "$2" --enabled-key-data x509 --trusted-pem "$certs/rsa2048.cert.pem"
  iconv -f UTF-8 -t UTF-8 "$2" >/dev/null 2>&1 || fail "$1: the output is not UTF-8"
  [[ "$(head -c 3 "$2" | od -An -tx1 | tr -d ' ')" != efbbbf ]] || fail "$1: the output starts with a byte order mark"
  grep -qF "${text%</Bestellung>}<Signature " "$2" || fail "$1: the document's text is not in the output as it was"
}

start_boxes sign-js
sign "UTF-8" "$(windows_path "$work/utf8.xml")" "$(thumbprint rsa2048)" "$(windows_path "$work/utf8.out.xml")"
expect_signed "UTF-8" "$work/utf8.out.xml"
# Without an output name the output goes beside the document.
sign "UTF-16LE" "$(windows_path "$work/utf16.xml")" "$(thumbprint rsa2048)"
expect_signed "UTF-16LE" "$work/utf16.signed.xml"

status=0
system_wine cscript //nologo "$sign_js" "$(windows_path "$work/utf8.xml")" 00112233445566778899AABBCCDDEEFF00112233 \
  "$(windows_path "$work/unknown.out.xml")" >"$work/unknown.log" || status=$?
[[ $status -eq 1 ]] || fail "unknown thumbprint: sign.js ended with status $status, expected 1"
grep -q "no usable certificate with thumbprint" "$work/unknown.log" || fail "unknown thumbprint: no report"
status=0
system_wine cscript //nologo "$sign_js" >"$work/usage.log" || status=$?
[[ $status -eq 1 ]] || fail "no arguments: sign.js ended with status $status, expected 1"
grep -q "usage:" "$work/usage.log" || fail "no arguments: no usage line"
[[ ! -e "$work/unknown.out.xml" ]] || fail "unknown thumbprint: an output was written"
stop_boxes
[[ ! -s "$boxes" ]] || { fail "boxes were shown:"; cat "$boxes"; }
finish
