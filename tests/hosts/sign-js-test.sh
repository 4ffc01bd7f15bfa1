#!/usr/bin/env bash
# windows/sign.js run by Wine's cscript on documents with text outside ASCII,
# read as UTF-8 and as UTF-16LE with a byte order mark: the signed output is
# UTF-8, keeps the text and passes xmlsec1, in each signature method. A
# thumbprint copied from a certificate viewer (invisible marks, colons) finds
# its certificate. Each failure ends with its own exit status and the
# control's text on the script's error output, writes nothing and shows no
# box. On an ANSI code page other than 1252 (Polish, 1250), where Wine offers
# no usable ADODB.Stream, the script refuses before it reads a byte.
#   sign-js-test.sh <bin dir> <certificate dir> <work dir> <sign.js>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/host-prefix.sh"
host_prefix "$1" "$2" "$3"
sign_js="$(windows_path "$4")"
text='<Bestellung Kunde="Jürgen Müller"><Artikel>Füller – 12 € – 日本語 😀</Artikel></Bestellung>'
printf '%s\n' "$text" >"$work/utf8.xml"
{ printf '\xff\xfe'; printf '<?xml version="1.0" encoding="UTF-16"?>\n%s\n' "$text" | iconv -f UTF-8 -t UTF-16LE; } \
  >"$work/utf16.xml"
printf '<doc><open></doc>\n' >"$work/broken.xml"

# cscript with the arguments, its exit status in $status and what it printed in $work/<log>.
run() {  # <log> <arguments...>
  local log="$1"; shift
  status=0
  LC_ALL=C.UTF-8 system_wine cscript //nologo "$sign_js" "$@" >"$work/$log" 2>&1 || status=$?
}

sign() {  # <description> <arguments...>: sign.js must succeed
  local description="$1"; shift
  run sign.log "$@"
  [[ $status -eq 0 ]] || { fail "$description: sign.js ended with status $status"; cat "$work/sign.log"; }
}

expect_signed() {  # <description> <output file> <SignatureMethod URI>
  [[ -f "$2" ]] || { fail "$1: no output"; return; }
  expect_verified "$1" "$2" --enabled-key-data x509 --trusted-pem "$certs/rsa2048.cert.pem"
  iconv -f UTF-8 -t UTF-8 "$2" >/dev/null 2>&1 || fail "$1: the output is not UTF-8"
  [[ "$(head -c 3 "$2" | od -An -tx1 | tr -d ' ')" != efbbbf ]] || fail "$1: the output starts with a byte order mark"
  grep -qF "${text%</Bestellung>}<Signature " "$2" || fail "$1: the document's text is not in the output as it was"
  grep -qF "<SignatureMethod Algorithm=\"$3\"/>" "$2" || fail "$1: not signed with $3"
}

expect_refused() {  # <description> <status> <text on the error output> <output file that must not exist> <arguments...>
  local description="$1" expected="$2" message="$3" output="$4"; shift 4
  run refused.log "$@"
  [[ $status -eq $expected ]] || fail "$description: sign.js ended with status $status, expected $expected"
  grep -qF -- "$message" "$work/refused.log" || { fail "$description: no '$message' in:"; cat "$work/refused.log"; }
  [[ ! -e "$output" ]] || fail "$description: an output was written"
}

rsa_sha1=http://www.w3.org/2000/09/xmldsig#rsa-sha1
rsa_sha256=http://www.w3.org/2001/04/xmldsig-more#rsa-sha256
rsa_sha512=http://www.w3.org/2001/04/xmldsig-more#rsa-sha512
thumbprint="$(thumbprint rsa2048)"
# As Windows' certificate viewer copies it: a left-to-right mark first, then
# lower-case byte pairs with spaces; others write colons and no-break spaces.
copied="$(printf '\u200e%s' "$(echo "$thumbprint" | tr 'A-F' 'a-f' | sed 's/../& /g; s/ $//')")"
colons="$(printf '\ufeff%s\u00a0\u200f' "$(echo "$thumbprint" | sed 's/../&:/g; s/:$//')")"

start_boxes sign-js
sign "UTF-8" "$(windows_path "$work/utf8.xml")" "$thumbprint" "$(windows_path "$work/utf8.out.xml")"
expect_signed "UTF-8" "$work/utf8.out.xml" "$rsa_sha1"
# Without an output name the output goes beside the document.
sign "UTF-16LE" "$(windows_path "$work/utf16.xml")" "$thumbprint"
expect_signed "UTF-16LE" "$work/utf16.signed.xml" "$rsa_sha1"

for method in short:rsa-sha256 short:rsa-sha512 uri:"$rsa_sha256"; do
  name="${method#*:}"
  out="$work/method.${method%%:*}.${name##*#}.xml"
  sign "--algorithm ${method#*:}" --algorithm "${method#*:}" "$(windows_path "$work/utf8.xml")" "$thumbprint" \
    "$(windows_path "$out")"
done
expect_signed "--algorithm rsa-sha256" "$work/method.short.rsa-sha256.xml" "$rsa_sha256"
expect_signed "--algorithm rsa-sha512" "$work/method.short.rsa-sha512.xml" "$rsa_sha512"
grep -qF '<DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha512"/>' "$work/method.short.rsa-sha512.xml" ||
  fail "--algorithm rsa-sha512: the digest is not SHA-512"
cmp -s "$work/method.short.rsa-sha256.xml" "$work/method.uri.rsa-sha256.xml" ||
  fail "--algorithm with the URI signs otherwise than with the short name"

for form in copied colons; do
  sign "thumbprint $form from a viewer" "$(windows_path "$work/utf8.xml")" "${!form}" \
    "$(windows_path "$work/thumbprint.$form.xml")"
  expect_signed "thumbprint $form from a viewer" "$work/thumbprint.$form.xml" "$rsa_sha1"
done

utf8="$(windows_path "$work/utf8.xml")"
refused_out="$work/refused.out.xml"
refused="$(windows_path "$refused_out")"
expect_refused "no arguments" 2 "usage:" "$refused_out"
expect_refused "--algorithm without a method" 2 "usage:" "$refused_out" "$utf8" "$thumbprint" --algorithm
expect_refused "unknown method" 2 "sign.js: Unknown signature method. Accepted: $rsa_sha1" "$refused_out" \
  --algorithm rsa-md5 "$utf8" "$thumbprint" "$refused"
expect_refused "unknown thumbprint" 3 \
  "sign.js: No certificate in the 'Personal' store has this thumbprint." "$refused_out" \
  "$utf8" 00112233445566778899AABBCCDDEEFF00112233 "$refused"
expect_refused "certificate without a usable key" 4 \
  "sign.js: Can't acquire private key from certificate. Error code: 0x" "$refused_out" \
  "$utf8" "$(thumbprint keyless)" "$refused"
expect_refused "provider without SHA-256" 4 "sign.js: The certificate's key provider cannot sign with SHA-256." \
  "$refused_out" --algorithm rsa-sha256 "$utf8" "$(thumbprint schannel)" "$refused"
expect_refused "not well-formed" 5 "sign.js: Error parsing XML document!" "$refused_out" \
  "$(windows_path "$work/broken.xml")" "$thumbprint" "$refused"
expect_refused "missing document" 1 "sign.js: no such file:" "$refused_out" \
  "$(windows_path "$work/none.xml")" "$thumbprint" "$refused"

# Polish Windows: code page 1250, from a locale of the test's own.
mkdir -p "$work/locales"
localedef -i pl_PL -f UTF-8 "$work/locales/pl_PL.UTF-8" ||
  fail "no Polish locale for Wine"
status=0
LOCPATH="$work/locales" LC_ALL=pl_PL.UTF-8 system_wine cscript //nologo "$sign_js" "$utf8" "$thumbprint" "$refused" \
  >"$work/cp1250.log" 2>&1 || status=$?
[[ $status -eq 1 ]] || fail "code page 1250: sign.js ended with status $status, expected 1"
grep -qF "sign.js: the ANSI code page is 1250;" "$work/cp1250.log" ||
  { fail "code page 1250: no report of the code page:"; cat "$work/cp1250.log"; }
[[ ! -e "$refused_out" ]] || fail "code page 1250: an output was written"
stop_boxes
[[ ! -s "$boxes" ]] || { fail "boxes were shown:"; cat "$boxes"; }
finish
