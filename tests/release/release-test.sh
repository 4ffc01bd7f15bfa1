#!/usr/bin/env bash
# The release as scripts/release.sh makes it, signed with a throwaway
# code-signing certificate: the modules' and cabinets' Authenticode
# signatures verify (and fail on a changed file), SHA256SUMS holds, each
# cabinet holds exactly what its INF names (the module byte for byte and the
# INF, whose version is the module's version block), the licences and
# notices are there, and the signed modules register side by side and sign
# through both cscripts under Wine, their outputs passing xmlsec1 and the
# verification script's steps (Mono's SignedXml standing in for PowerShell).
#   release-test.sh <bin dir> <certificate dir> <work dir> <32-bit build> <64-bit build> <deps prefix>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
bin="$1" certs="$2" work="$3" x86_build="$4" x64_build="$5" deps="$6"
module=QuillforgePennaLiteAX.dll
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
release="$work/release"

# A throwaway code-signing certificate; its password reaches openssl and
# release.sh through the environment only.
export QUILLFORGE_SIGN_PASSWORD="$(openssl rand -hex 16)"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/code.key.pem" -out "$work/code.cert.pem" -days 2 \
  -subj "/CN=Quillforge throwaway code signing" -addext "extendedKeyUsage=codeSigning" \
  -addext "keyUsage=critical,digitalSignature" 2>/dev/null
openssl pkcs12 -export -inkey "$work/code.key.pem" -in "$work/code.cert.pem" -out "$work/code.pfx" \
  -passout env:QUILLFORGE_SIGN_PASSWORD
export QUILLFORGE_SIGN_PFX="$work/code.pfx"
bash "$root/scripts/release/make-release.sh" "$x86_build" "$x64_build" "$release" >"$work/release.log" 2>&1 ||
  { cat "$work/release.log"; echo "make-release.sh failed"; exit 1; }
! grep -rqF "$QUILLFORGE_SIGN_PASSWORD" "$release" "$work/release.log" || fail "the PFX password is in the release or its log"

# Authenticode: each signed file verifies against the throwaway certificate;
# a copy with one byte changed does not.
authenticode_verifies() { osslsigncode verify -CAfile "$work/code.cert.pem" -in "$1" >"$work/verify.log" 2>&1; }
for file in x86/$module x64/$module x86/QuillforgePennaLiteAX.cab x64/QuillforgePennaLiteAX.cab; do
  authenticode_verifies "$release/$file" || { fail "$file: Authenticode signature does not verify"; cat "$work/verify.log"; }
  cp "$release/$file" "$work/changed"
  printf '\xAA' | dd of="$work/changed" bs=1 seek=2000 conv=notrunc status=none
  ! authenticode_verifies "$work/changed" || fail "$file: a changed copy still verifies"
done

# SHA256SUMS covers every other file of the release, and holds.
listed="$(awk '{ print $2 }' "$release/SHA256SUMS" | LC_ALL=C sort)"
present="$(cd "$release" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)"
[[ "$listed" == "$present" ]] || { fail "SHA256SUMS does not list exactly the release's files:"; diff <(echo "$present") <(echo "$listed"); }
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"

for file in README.md sign.js verify.ps1; do
  cmp -s "$root/windows/$file" "$release/$file" || fail "$file is not windows/$file"
done
for file in "$root"/examples/*; do
  cmp -s "$file" "$release/examples/$(basename "$file")" || fail "examples/$(basename "$file") missing or different"
done
cmp -s /usr/share/common-licenses/Apache-2.0 "$release/LICENSE" || fail "LICENSE is not the Apache License 2.0"
grep -qF "$(head -3 "$root/NOTICE")" "$release/NOTICE" || fail "NOTICE lacks our own notice"
for library in xerces-c xml-security-c; do
  while IFS= read -r line; do
    [[ -z "${line// /}" ]] && continue
    grep -qF -- "$line" "$release/NOTICE" || { fail "NOTICE lacks $library's line: $line"; break; }
  done <"$deps/share/licenses/$library/NOTICE"
done

# The cabinets: exactly the module and the INF; the module as released; the
# INF names what the cabinet holds, the control, its platform and the
# module's version as the resource script sets it; the page asks for that version.
source_version="$(sed -n 's/^FILEVERSION \([0-9]\+\), *\([0-9]\+\), *\([0-9]\+\), *\([0-9]\+\).*/\1,\2,\3,\4/p' \
  "$root/control/resources/QuillforgePennaAX.rc")"
grep -qF "QuillforgePennaLiteAX.cab#version=$source_version\"" "$root/examples/sign.html" ||
  fail "examples/sign.html does not ask for version $source_version"
for arch in x86 x64; do
  cab="$release/$arch/QuillforgePennaLiteAX.cab"
  contents="$(gcab -t "$cab" | LC_ALL=C sort | tr '\n' ' ')"
  [[ "$contents" == "$module QuillforgePennaLiteAX.inf " ]] || fail "$arch cabinet holds: $contents"
  mkdir -p "$work/cab-$arch"
  gcab -x -C "$work/cab-$arch" "$cab"
  cmp -s "$work/cab-$arch/$module" "$release/$arch/$module" || fail "$arch cabinet: the module differs from the released one"
  objdump="i686-w64-mingw32-objdump"
  [[ $arch == x64 ]] && objdump="x86_64-w64-mingw32-objdump"
  bash "$root/tests/module/check-pe-tables.sh" "$work/cab-$arch/$module" "$objdump" "$arch" >/dev/null ||
    fail "$arch cabinet: the module is not a $arch module"
  inf="$(tr -d '\r' <"$work/cab-$arch/QuillforgePennaLiteAX.inf")"
  named="$(sed -n '/^\[Add.Code\]/,/^\[/{s/=.*//p}' <<<"$inf" | grep -v '^\[' | LC_ALL=C sort | tr '\n' ' ')"
  [[ "$named" == "$module " ]] || fail "$arch INF: [Add.Code] names '$named'"
  for expected in "file-win32-$arch=thiscab" "clsid={03B2AFF0-FFD7-411A-854D-1182C70AE728}" \
    "FileVersion=$source_version" "RegisterServer=yes"; do
    grep -qxF "$expected" <<<"$inf" || fail "$arch INF lacks $expected"
  done
  [[ "$(python3 "$root/scripts/release/module-version.py" "$release/$arch/$module")" == "$source_version" ]] ||
    fail "$arch module: its version block is not $source_version"
done

# The signed modules at work: registered side by side, signing through both cscripts.
bash "$root/tests/hosts/side-by-side-test.sh" "$bin" "$certs" "$work/hosts" "$release/sign.js" \
  "$release/x86/$module" "$release/x64/$module" || fail "the signed modules do not register and sign side by side"

# The verification script's steps on what they signed: it holds, and a
# changed copy, a signature over a part only and an unsigned file do not.
standin="$work/verify-stand-in.exe"
mcs -nologo -r:System.Security -r:System.Xml -out:"$standin" "$here/VerifyStandIn.cs"
for arch in x86 x64; do
  signed="$work/hosts/document.$arch.signed.xml"
  [[ -f "$signed" ]] || { fail "$arch: nothing signed to verify"; continue; }
  sed 's/12\.50/99.50/' "$signed" >"$work/$arch.changed.xml"
  sed 's/URI=""/URI="#part"/' "$signed" >"$work/$arch.part.xml"
  while read -r file expected; do
    status=0
    mono "$standin" "$file" >"$work/standin.log" 2>&1 || status=$?
    [[ $status -eq $expected ]] || { fail "verify.ps1's steps on $(basename "$file"): status $status, expected $expected"; cat "$work/standin.log"; }
  done <<CASES
$signed 0
$work/$arch.changed.xml 1
$work/$arch.part.xml 1
$root/examples/sample.xml 2
CASES
done

[[ $failures -eq 0 ]] && echo "the release checks passed"
[[ $failures -eq 0 ]]
