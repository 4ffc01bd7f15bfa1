#!/usr/bin/env bash
# Verifies with Apache Santuario (Java) every file that a test program wrote,
# as verify-signed-output.sh does with xmlsec1, and checks that a tampered
# copy of each fails.
#   verify-signed-output-santuario.sh <output directory> <certificate directory> <Verify.java> <work directory>
# Files are named <case>.<certificate>.<kind>.xml; the last Signature of each
# file is the one verified: with the key of KeyValue and with the certificate
# of X509Data where the file has KeyInfo, with the certificate's file where
# it has none.
set -uo pipefail
out="$1" certs="$2" verifier="$3" work="$4"
rm -rf "$work"
mkdir -p "$work/classes"
javac -nowarn -d "$work/classes" -cp /usr/share/java/xmlsec.jar "$verifier" || exit 1
classpath="$work/classes"
for jar in xmlsec commons-codec slf4j-api slf4j-nop; do classpath="$classpath:/usr/share/java/$jar.jar"; done

shopt -s nullglob
files=("$out"/*.xml)
if (( ${#files[@]} == 0 )); then
  echo "no signed output in $out"
  exit 1
fi

# Job lines for Verify: <id> TAB <file> TAB <key source> TAB <certificate PEM>,
# each id ending in the result it must have.
jobs="$work/jobs.txt"
: > "$jobs"
for file in "${files[@]}"; do
  name="$(basename "$file" .xml)"
  cert="$(echo "$name" | cut -d. -f2)"
  kind="$(echo "$name" | cut -d. -f3)"
  pem="$certs/$cert.cert.pem"
  tampered="$work/$name.tampered.xml"
  sed '0,/<Signature xmlns="http:\/\/www.w3.org\/2000\/09\/xmldsig#"/s//<tampered\/>&/' "$file" > "$tampered"
  case "$kind" in
    signed|signature-in-document) sources=(keyvalue x509) ;;
    without-keyinfo-in-document) sources=(certificate) ;;
    *) echo "FAILED: $name: unknown kind '$kind'"; exit 1 ;;
  esac
  for source in "${sources[@]}"; do
    printf '%s\t%s\t%s\t%s\n' "$name/$source/pass" "$file" "$source" "$pem" >> "$jobs"
    printf '%s\t%s\t%s\t%s\n' "$name/$source/fail" "$tampered" "$source" "$pem" >> "$jobs"
  done
done

results="$work/results.txt"
java -cp "$classpath" Verify < "$jobs" > "$results" || exit 1
failures=0
checked=0
while IFS=$'\t' read -r id got why; do
  checked=$((checked + 1))
  if [[ "$got" != "${id##*/}" ]]; then
    echo "FAILED: $id: got $got ($why)"
    failures=$((failures + 1))
  fi
done < "$results"
expected="$(wc -l < "$jobs")"
if (( checked != expected )); then
  echo "FAILED: $checked results for $expected jobs"
  failures=$((failures + 1))
fi
echo "$checked Santuario checks on ${#files[@]} files, $failures failed"
(( failures == 0 ))
