#!/usr/bin/env bash
# Verifies with Apache Santuario (Java) every file that a test program wrote,
# with the key from KeyValue, from X509Data and from the certificate's file,
# and checks that a tampered copy fails each way.
#   verify-with-santuario.sh <output directory> <certificate directory>
# Files are named <case>.<certificate>.<kind>.xml, as verify-signed-output.sh
# reads them; the last Signature of each file is the one verified.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$1"
certs="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

javac -nowarn -d "$work/classes" -cp /usr/share/java/xmlsec.jar "$here/../conformance/java/Verify.java" || exit 1
classpath="$work/classes"
for jar in xmlsec commons-codec slf4j-api slf4j-nop; do classpath="$classpath:/usr/share/java/$jar.jar"; done

shopt -s nullglob
files=("$out"/*.xml)
if (( ${#files[@]} == 0 )); then
  echo "no signed output in $out"
  exit 1
fi
# Jobs: <id> TAB <file> TAB <source> TAB <certificate>; the id says what is expected.
for file in "${files[@]}"; do
  name="$(basename "$file" .xml)"
  cert="$certs/$(echo "$name" | cut -d. -f2).cert.pem"
  kind="$(echo "$name" | cut -d. -f3)"
  tampered="$work/$name.tampered.xml"
  sed '0,/<Signature xmlns="http:\/\/www.w3.org\/2000\/09\/xmldsig#"/s//<tampered\/>&/' "$file" > "$tampered"
  sources=(keyvalue x509 certificate)
  [[ $kind == without-keyinfo-in-document ]] && sources=(certificate)
  for source in "${sources[@]}"; do
    printf 'pass:%s:%s\t%s\t%s\t%s\n' "$name" "$source" "$file" "$source" "$cert"
    printf 'fail:%s:%s\t%s\t%s\t%s\n' "$name" "$source" "$tampered" "$source" "$cert"
  done
done > "$work/jobs"

java -cp "$classpath" Verify < "$work/jobs" > "$work/results" || exit 1
failures=0
while IFS=$'\t' read -r id got why; do
  want="${id%%:*}"
  if [[ $got != "$want" ]]; then
    echo "FAILED: ${id#*:}: expected $want, got $got ($why)"
    failures=$((failures + 1))
  fi
done < "$work/results"
checked="$(wc -l < "$work/results")"
if (( checked != $(wc -l < "$work/jobs") )); then
  echo "FAILED: Santuario answered $checked of $(wc -l < "$work/jobs") jobs"
  exit 1
fi
echo "$checked checks on ${#files[@]} files, $failures failed"
(( failures == 0 ))
