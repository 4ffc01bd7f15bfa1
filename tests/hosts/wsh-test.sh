#!/usr/bin/env bash
# The control scripted by Windows Script Host (Wine's cscript): the script's
# transcript and the boxes it caused must be exactly the expected ones, and
# every document it signed must pass xmlsec1 with its certificate's key.
#   wsh-test.sh <bin dir> <certificate dir> <work dir> control.js|control.vbs
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/host-prefix.sh"
host_prefix "$1" "$2" "$3"
script="$hosts_dir/wsh/$4"
out="$work/out"
mkdir -p "$out"

start_boxes "$4"
system_wine cscript //nologo "$(windows_path "$script")" "$(windows_path "$out")" "$(thumbprint rsa2048)" \
  "$(thumbprint rsa1024)" 2>&1 | tr -d '\r' >"$work/transcript" || fail "cscript ended with an error"
stop_boxes
expect_same "transcript" "$script.transcript" "$work/transcript"
expect_same "boxes" "$script.boxes" "$boxes"

shopt -s nullglob
signed=("$out"/*.signed.xml)
(( ${#signed[@]} > 0 )) || fail "nothing signed"
for file in "${signed[@]}"; do
  stem="${file%.signed.xml}"
  cert="$(basename "$stem" | cut -d. -f1)"
  other=rsa2048
  [[ $cert == rsa2048 ]] && other=rsa1024
  name="$(basename "$stem")"
  # The certificate in KeyInfo is the selected one.
  expect_verified "$name" "$file" --enabled-key-data x509 --trusted-pem "$certs/$cert.cert.pem"
  ! verifies "$file" --enabled-key-data x509 --trusted-pem "$certs/$other.cert.pem" ||
    fail "$name: verifies with $other's certificate as the trust anchor"

  # Signature is the signature element of SignedXml; SignatureWithoutKeyInfo
  # is the same without KeyInfo, and in its place verifies with the selected
  # certificate's key only.
  document="$(<"$file")" signature="$(<"$stem.signature.xml")" without="$(<"$stem.without-keyinfo.xml")"
  [[ -n $signature && $document == *"$signature"* ]] || fail "$name: Signature is not in SignedXml"
  [[ $signature == *"<KeyInfo"* && $without != *"KeyInfo"* ]] || fail "$name: KeyInfo in the wrong text"
  printf '%s' "${document/"$signature"/"$without"}" >"$stem.keyinfo-removed.xml"
  expect_verified "$name without KeyInfo" "$stem.keyinfo-removed.xml" --pubkey-pem "$certs/$cert.pub.pem"
  ! verifies "$stem.keyinfo-removed.xml" --pubkey-pem "$certs/$other.pub.pem" || fail "$name: $other's key verifies it"
done
finish
