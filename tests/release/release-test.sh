#!/usr/bin/env bash
# The release as scripts/release.sh makes it, signed with a throwaway
# code-signing certificate: the modules' and cabinets' Authenticode
# signatures verify (and fail on a changed file), SHA256SUMS holds, each
# cabinet holds exactly what its INF names (the module byte for byte and the
# INF, whose version is the module's version block), the licences and
# notices are there, and the signed modules register side by side and sign
# through both cscripts under Wine, their outputs passing xmlsec1 and, with
# the shapes that receivers ask for, verify.ps1 under PowerShell 7; the
# released verify.js checks signed, changed and untrusted files through both
# cscripts.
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

for file in README.md sign.js verify.js verify.ps1; do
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
# verify.js as released, beside the released sign.js, through the cscript of each module's bitness.
for arch in x86 x64; do
  QUILLFORGE_ARCH=$arch bash "$root/tests/hosts/verify-js-test.sh" "$bin" "$certs" "$work/verify-js-$arch" \
    "$release/verify.js" "$release/$arch/$module" >"$work/verify-js-$arch.log" 2>&1 ||
    { fail "the released verify.js does not check signatures through the $arch cscript:"; cat "$work/verify-js-$arch.log"; }
done

# verify.ps1 itself, under PowerShell 7, on what the released modules signed:
# the whole document, an element by its Id (Id, id, ID), XAdES of both
# versions, and copies changed as a receiver or an attacker might. Windows
# PowerShell 5.1 is not here: the script must use nothing that it lacks.
powershell() { bash "$root/scripts/dotnet/pwsh.sh" "$@"; }
powershell -File "$here/check-windows-powershell.ps1" "$release/verify.ps1" >"$work/windows-powershell.log" 2>&1 ||
  { fail "verify.ps1 uses what Windows PowerShell 5.1 lacks:"; cat "$work/windows-powershell.log"; }
printf '%s\n' '$a = $true ? 1 : 2' '$b = $null ?? 3' 'git status && exit' '"{}" | ConvertFrom-Json -AsHashtable' \
  >"$work/of-powershell-7.ps1"
powershell -File "$here/check-windows-powershell.ps1" "$work/of-powershell-7.ps1" >"$work/of-powershell-7.log" 2>&1 &&
  fail "the check for Windows PowerShell 5.1 passes PowerShell 7's syntax"
for line in 1 2 3 4; do
  grep -q "^$work/of-powershell-7.ps1:$line: " "$work/of-powershell-7.log" ||
    { fail "the check for Windows PowerShell 5.1 misses line $line of:"; cat "$work/of-powershell-7.ps1"; }
done

bash "$here/sign-shapes.sh" "$bin" "$certs" "$work/shapes" "$release/x86/$module" "$release/x64/$module" \
  >"$work/shapes.log" 2>&1 || { fail "the released modules did not sign every shape:"; cat "$work/shapes.log"; }
# A certificate of another name over the signer's own key: the signature
# value holds with it, only XAdES's CertDigest tells it from the signer's.
openssl req -new -x509 -key "$certs/rsa2048.key.pem" -subj "/CN=Someone else" -days 2 -out "$work/other.cert.pem"
other_certificate="$(sed '1d;$d' "$work/other.cert.pem" | tr -d '\n')"

verify_ps1() {  # <file> <expected status> <expected lines...>: run in the file's folder, so it prints the bare name
  local file="$1" expected="$2" status=0
  shift 2
  (cd "$(dirname "$file")" && powershell -File "$release/verify.ps1" "$(basename "$file")") >"$work/verify.log" 2>&1 ||
    status=$?
  local missing=()
  for line in "$@"; do
    grep -qxF -- "$line" "$work/verify.log" || missing+=("$line")
  done
  [[ $status -eq $expected && ${#missing[@]} -eq 0 ]] && return
  fail "verify.ps1 $(basename "$file"): status $status, expected $expected; missing lines:"
  printf '  %s\n' "${missing[@]}"
  echo "it printed:"
  cat "$work/verify.log"
}

nfe_id=NFe35260112345678000190550010000000071000000070
holds_whole="is unchanged since it was signed"
holds_part="the elements above are unchanged since they were signed; the rest of"
changed="was changed after signing, or not signed with this certificate"
for arch in x86 x64; do
  files="$work/verify-$arch"
  mkdir -p "$files"
  cp "$work/hosts/document.$arch.signed.xml" "$files/document.xml" || { fail "$arch: nothing signed to verify"; continue; }
  for shape in nfe sri xades order-item c14n11; do
    cp "$work/shapes/$shape.$arch.signed.xml" "$files/$shape.xml" || fail "$arch: no $shape signed"
  done
  cp "$root/examples/sample.xml" "$files/sample.xml"
  sed 's/12\.50/99.50/' "$files/document.xml" >"$files/changed.xml"
  sed 's/URI=""/URI="#part"/' "$files/document.xml" >"$files/part.xml"
  sed 's|<X509Data>.*</X509Data>||' "$files/document.xml" >"$files/no-certificate.xml"
  printf '%s\n' '<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/hostname">]>' '<r>&x;</r>' >"$files/doctype.xml"
  sed 's|<nNF>7</nNF>|<nNF>8</nNF>|' "$files/nfe.xml" >"$files/nfe-changed.xml"
  { printf '<Lote><Envio>'; tr -d '\n' <"$files/nfe.xml"; printf '</Envio></Lote>\n'; } >"$files/nfe-wrapped.xml"
  sed "s|<infProt>|<infNFe Id=\"$nfe_id\"><total><vNF>0.01</vNF></total></infNFe>&|" "$files/nfe.xml" \
    >"$files/nfe-twice.xml"
  sed "s|<X509Certificate>[^<]*</X509Certificate>|<X509Certificate>$other_certificate</X509Certificate>|" \
    "$files/xades.xml" >"$files/xades-other-certificate.xml"
  sed 's|<importeTotal>12.50|<importeTotal>99.50|' "$files/sri.xml" >"$files/sri-changed.xml"

  verify_ps1 "$files/document.xml" 0 'reference:  ""=/' "the signature holds: document.xml $holds_whole"
  verify_ps1 "$files/changed.xml" 1 "the signature does not hold: changed.xml $changed"
  verify_ps1 "$files/part.xml" 1 'reference:  #part=(no element carries this Id)' \
    "the signature does not hold: no element carries the Id 'part'"
  verify_ps1 "$files/no-certificate.xml" 2 \
    "cannot check no-certificate.xml: the signature carries no certificate in X509Data"
  verify_ps1 "$files/sample.xml" 2 "cannot check sample.xml: the document has no Signature element"
  verify_ps1 "$files/doctype.xml" 2 "cannot check doctype.xml: For security reasons DTD is prohibited in this XML \
document. To enable DTD processing set the DtdProcessing property on XmlReaderSettings to Parse and pass the \
settings into XmlReader.Create method."
  verify_ps1 "$files/nfe.xml" 0 "reference:  #$nfe_id=/nfeProc/NFe/infNFe" "the signature holds: $holds_part nfe.xml is not signed"
  verify_ps1 "$files/nfe-changed.xml" 1 "the signature does not hold: nfe-changed.xml $changed"
  verify_ps1 "$files/nfe-wrapped.xml" 0 "reference:  #$nfe_id=/Lote/Envio/nfeProc/NFe/infNFe"
  verify_ps1 "$files/nfe-twice.xml" 1 "reference:  #$nfe_id=(several elements carry this Id)" \
    "the signature does not hold: more than one element carries the Id '$nfe_id'"
  verify_ps1 "$files/order-item.xml" 0 'reference:  #item-1=/Order/Item[1]' \
    "the signature holds: $holds_part order-item.xml is not signed"
  verify_ps1 "$files/sri.xml" 0 'reference:  #comprobante=/factura' \
    'reference:  #SignedProperties-1=/factura/Signature/Object/xades:QualifyingProperties/xades:SignedProperties' \
    'reference:  #KeyInfo-1=/factura/Signature/KeyInfo' "SigningCertificate: its CertDigest is the signer's certificate" \
    "the signature holds: sri.xml $holds_whole"
  verify_ps1 "$files/sri-changed.xml" 1 "the signature does not hold: sri-changed.xml $changed"
  verify_ps1 "$files/xades.xml" 0 'reference:  ""=/' \
    'reference:  #SignedProperties-1=/Invoice/Signature/Object/xades:QualifyingProperties/xades:SignedProperties' \
    "SigningCertificateV2: its CertDigest is the signer's certificate" "the signature holds: xades.xml $holds_whole"
  verify_ps1 "$files/xades-other-certificate.xml" 1 'signer:     CN=Someone else' \
    "SigningCertificateV2: no CertDigest is the signer's certificate" \
    "the signature does not hold: its SigningCertificateV2 names a certificate other than the one in X509Data"
  verify_ps1 "$files/c14n11.xml" 2 "cannot check c14n11.xml: the signature uses http://www.w3.org/2006/12/xml-c14n11, \
which is not among the algorithms that this script checks"
done

[[ $failures -eq 0 ]] && echo "the release checks passed"
[[ $failures -eq 0 ]]
