#!/usr/bin/env bash
# Verifies with xmlsec1 every file that a test program wrote (signer_test,
# control_test, reliability_test), independently of the code under test, and
# checks that a tampered copy fails.
#   verify-signed-output.sh <output directory> <certificate directory>
# Files are named <case>.<certificate>.<kind>.xml; the last Signature of each
# file is the one to verify. The certificate directory holds
# <certificate>.cert.pem and, where there is one, <certificate>.pub.pem.
set -uo pipefail
out="$1"
certs="$2"
last_signature="(//*[local-name()='Signature' and namespace-uri()='http://www.w3.org/2000/09/xmldsig#'])[last()]"
failures=0
checked=0

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The Id that the signature references, made known to xmlsec1 (an attribute
# named Id is no ID to it without a DTD).
id_args() {  # <file>
  mapfile -t ids < <(python3 "$here/signed_file.py" xmlsec1-id-args "$1")
}

# The targets of a XAdES signature's references are Ids by their schemas only.
xades_ids=(--id-attr:Id "http://uri.etsi.org/01903/v1.3.2#:SignedProperties"
  --id-attr:Id "http://www.w3.org/2000/09/xmldsig#:KeyInfo")

verify() {  # <file> <xmlsec1 key options...>
  local file="$1"; shift
  id_args "$file"
  xmlsec1 --verify --node-xpath "$last_signature" "${ids[@]}" "${xades_ids[@]}" "$@" "$file" >/dev/null 2>&1
}

expect() {  # <pass|fail> <what> <file> <options...>
  local want="$1" what="$2" file="$3"; shift 3
  if verify "$file" "$@"; then got=pass; else got=fail; fi
  checked=$((checked + 1))
  if [[ $got != "$want" ]]; then
    echo "FAILED: $(basename "$file"): $what: expected $want, got $got"
    xmlsec1 --verify --node-xpath "$last_signature" "${ids[@]}" "${xades_ids[@]}" "$@" "$file" 2>&1 | tail -3
    failures=$((failures + 1))
  fi
}

# The same file without X509Data, so that only KeyValue can give the key.
# (xmlsec1 finds no key when key data are restricted to KeyValue.)
key_value_only() {
  sed 's|<X509Data>.*</X509Data>||' "$1"
}

# Inserts an element where the digest covers it: at the start of the signed
# element, or in front of the first Signature for the whole document.
tamper() {
  python3 "$here/signed_file.py" tamper "$1"
}

shopt -s nullglob
files=("$out"/*.xml)
if (( ${#files[@]} == 0 )); then
  echo "no signed output in $out"
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for file in "${files[@]}"; do
  name="$(basename "$file" .xml)"
  cert="$(echo "$name" | cut -d. -f2)"
  kind="$(echo "$name" | cut -d. -f3)"
  pem="$certs/$cert.cert.pem"
  # A certificate under a CA is trusted through its root.
  anchor="$certs/$cert.anchor.pem"
  [[ -f $anchor ]] || anchor="$pem"
  pub="$certs/$cert.pub.pem"
  tampered="$work/$name.tampered.xml"
  if ! tamper "$file" > "$tampered" || cmp -s "$file" "$tampered"; then
    echo "FAILED: $(basename "$file"): could not make a tampered copy"
    failures=$((failures + 1))
    continue
  fi
  # What the signature's KeyInfo gives: KeyValue, a certificate, or neither.
  has_key_value=0 has_certificate=0
  grep -q '<KeyValue>' "$file" && has_key_value=1
  # A KeyInfo that is signed cannot lose its X509Data.
  grep -q '<Reference URI="#KeyInfo-' "$file" && has_key_value=0
  grep -q '<X509Certificate>' "$file" && has_certificate=1
  [[ $kind != without-keyinfo-in-document ]] && (( !has_key_value && !has_certificate )) && kind=no-key-in-keyinfo
  case "$kind" in
    signed|signature-in-document)
      # The key from KeyValue alone. xmlsec1 1.2 reads no dsig11:ECKeyValue
      # (1.3 does): Santuario checks that one
      # (verify-signed-output-santuario.sh).
      if (( has_key_value )) && ! grep -q '<dsig11:ECKeyValue' "$file"; then
        key_value_only "$file" > "$work/$name.keyvalue.xml"
        key_value_only "$tampered" > "$work/$name.keyvalue.tampered.xml"
        expect pass "key from KeyValue" "$work/$name.keyvalue.xml"
        expect fail "tampered, key from KeyValue" "$work/$name.keyvalue.tampered.xml"
      fi
      if (( has_certificate )); then
        # The certificate from X509Data, trusted as its own anchor.
        expect pass "certificate as trust anchor" "$file" --enabled-key-data x509 --trusted-pem "$anchor"
        expect fail "tampered, certificate as trust anchor" "$tampered" --enabled-key-data x509 --trusted-pem "$anchor"
      fi
      ;;
    without-keyinfo-in-document|no-key-in-keyinfo)
      # The public key's own file where there is one, else the certificate's.
      key=(--pubkey-pem "$pub")
      [[ -f "$pub" ]] || key=(--pubkey-cert-pem "$pem")
      expect pass "public key given" "$file" "${key[@]}"
      expect fail "tampered, public key given" "$tampered" "${key[@]}"
      ;;
    *)
      echo "FAILED: $(basename "$file"): unknown kind '$kind'"
      failures=$((failures + 1))
      ;;
  esac
done

echo "$checked checks on ${#files[@]} files, $failures failed"
(( failures == 0 ))
