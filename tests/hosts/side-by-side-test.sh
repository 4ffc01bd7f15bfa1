#!/usr/bin/env bash
# Both modules registered on one machine, as on 64-bit Windows: the 64-bit one
# by the 64-bit regsvr32 in the 64-bit view of the registry, the 32-bit one by
# syswow64's regsvr32 in the 32-bit view, one type library with a win32 and a
# win64 entry. The 64-bit and the 32-bit cscript each create the control by
# its ProgID through windows/sign.js and sign, and xmlsec1 verifies both
# outputs. Unregistering one module takes away only its own registration
# (the ProgID, shared by both views, stays for the other): its cscript can no
# longer create the control and the other one still signs.
# The signed documents stay in the work directory as document.<x86|x64>.signed.xml.
#   side-by-side-test.sh <bin dir> <certificate dir> <work dir> <sign.js> <32-bit module> [<64-bit module>]
# The 64-bit module is the bin dir's unless named.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/host-prefix.sh"
x86_module="$5" x64_module="${6:-$1/QuillforgePennaLiteAX.dll}"
[[ -f "$x86_module" ]] || { echo "no 32-bit module at $x86_module: build it first (scripts/configure.sh)"; exit 1; }
export QUILLFORGE_ARCH=x64
host_prefix "$1" "$2" "$3" "$x64_module"
sign_js="$(windows_path "$4")"
declare -A module=([x64]="$(windows_path "$x64_module")" [x86]="$(windows_path "$x86_module")")
declare -A platform=([x64]=win64 [x86]=win32)
control='{03B2AFF0-FFD7-411A-854D-1182C70AE728}'
library='{322933A2-4AE3-4585-8E10-15C8073B6CCB}'
dispatch='{64A62D97-8BE7-4F80-A8BE-02472FDA1A6C}'
printf '<Rechnung Nummer="7"><Betrag Währung="EUR">12.50</Betrag></Rechnung>\n' >"$work/document.xml"

in_arch() {  # <x86|x64> <program> [arguments...]: a Wine program of that bitness
  local arch="$1"; shift
  QUILLFORGE_ARCH="$arch" system_wine "$@"
}

default_value() {  # <x86|x64> <key>: its default value in that bitness's view, empty when absent
  in_arch "$1" reg query "$2" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^    (Default)    REG_SZ    //p'
}

expect_registered() {  # <x86|x64> <description>
  [[ "$(default_value "$1" "HKCR\\CLSID\\$control\\InprocServer32")" == "${module[$1]}" ]] ||
    fail "$2: the $1 view does not name the $1 module"
  [[ "$(default_value "$1" "HKCR\\TypeLib\\$library\\1.0\\0\\${platform[$1]}")" == "${module[$1]}" ]] ||
    fail "$2: the type library's ${platform[$1]} entry does not name the $1 module"
  in_arch "$1" reg query "HKCR\\Interface\\$dispatch" >/dev/null 2>&1 || fail "$2: the $1 view lacks the dispatch interface"
}

signs() {  # <x86|x64> <description>: that bitness's cscript signs, and the output verifies
  local output="$work/document.$1.signed.xml"
  rm -f "$output"
  in_arch "$1" cscript //nologo "$sign_js" "$(windows_path "$work/document.xml")" "$(thumbprint rsa2048)" \
    "$(windows_path "$output")" >"$work/sign.$1.log" 2>&1 || { fail "$2: the $1 cscript did not sign:"; cat "$work/sign.$1.log"; return; }
  [[ -f "$output" ]] || { fail "$2: no output from the $1 cscript"; return; }
  expect_verified "$2 ($1)" "$output" --enabled-key-data x509 --trusted-pem "$certs/rsa2048.cert.pem"
}

cannot_create() {  # <x86|x64> <description>
  local status=0
  in_arch "$1" cscript //nologo "$sign_js" "$(windows_path "$work/document.xml")" "$(thumbprint rsa2048)" \
    "$(windows_path "$work/refused.xml")" >"$work/refused.$1.log" 2>&1 || status=$?
  [[ $status -eq 1 ]] && grep -q "not registered" "$work/refused.$1.log" ||
    { fail "$2: the $1 cscript still finds a control (status $status)"; cat "$work/refused.$1.log"; }
}

start_boxes side-by-side
in_arch x86 regsvr32 /s "${module[x86]}" || fail "the 32-bit regsvr32 failed"
for arch in x64 x86; do
  expect_registered "$arch" "both registered"
  signs "$arch" "both registered"
done

in_arch x86 regsvr32 /s /u "${module[x86]}" || fail "the 32-bit regsvr32 /u failed"
cannot_create x86 "32-bit unregistered"
expect_registered x64 "32-bit unregistered"
signs x64 "32-bit unregistered"

in_arch x86 regsvr32 /s "${module[x86]}" || fail "the 32-bit regsvr32 failed again"
in_arch x64 regsvr32 /s /u "${module[x64]}" || fail "the 64-bit regsvr32 /u failed"
cannot_create x64 "64-bit unregistered"
expect_registered x86 "64-bit unregistered"
signs x86 "64-bit unregistered"
stop_boxes
[[ ! -s "$boxes" ]] || { fail "boxes were shown:"; cat "$boxes"; }
finish
