#!/usr/bin/env bash
# Signing speed and memory: the control's Sign in process under Wine against
# xmlsec1, Apache Santuario and Mono's SignedXml on the same documents with the
# same 2048-bit key, side by side; then Verify of the same documents against
# xmlsec1 --verify and Santuario's verification.
# Prints tables; it never fails on a slow machine. QUILLFORGE_ARCH=x64 measures
# the 64-bit module (build/x64), x86 (the default) the 32-bit one.
#   bash benchmarks/run.sh [sizes in bytes...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(bash "$root/scripts/configure.sh")"
export WINEPREFIX="$build/bench-prefix"
source "$root/scripts/wine/signing-session.sh"

key="$certs/rsa2048.key.pem"
cert="$certs/rsa2048.cert.pem"
thumbprint="$(test_thumbprint rsa2048)"
work="$build/bench"
mkdir -p "$work"
sizes=("$@")
(( ${#sizes[@]} )) || sizes=(1024 102400 1048576 10485760 16777216)
source "$root/benchmarks/peers/peers.sh"

runs_for() {  # bytes: enough runs for a stable median without taking all day
  if (( $1 <= 4096 )); then echo 100; elif (( $1 <= 1048576 )); then echo 10
  elif (( $1 <= 10485760 )); then echo 7; else echo 5; fi
}

template='<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/><SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/><Reference URI=""><Transforms><Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/></Transforms><DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/><DigestValue/></Reference></SignedInfo><SignatureValue/><KeyInfo><KeyValue/><X509Data/></KeyInfo></Signature>'

# Median wall time of a whole process, in milliseconds.
process_ms() {  # runs command...
  local runs="$1" times=() start end
  shift
  for (( i = 0; i < runs; i++ )); do
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.1f", a[int(NR / 2) + 1] / 1000 }'
}

xmlsec1_ms() {  # template-file runs
  process_ms "$2" xmlsec1 --sign --privkey-pem "$key,$cert" --output /dev/null "$1"
}

# Peak resident memory of xmlsec1 in MB.
xmlsec1_peak_mb() {
  /usr/bin/time -f '%M' xmlsec1 --sign --privkey-pem "$key,$cert" --output /dev/null "$1" 2>&1 >/dev/null |
    tail -1 | awk '{ printf "%.1f", $1 / 1024 }'
}

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $2"; }

verify() {  # signed-file who
  xmlsec1 --verify --enabled-key-data x509 --trusted-pem "$cert" "$1" >/dev/null 2>&1 ||
    echo "warning: $2 signed document $1 does not verify" >&2
}

declare -A ours peak own reads xmlsec peakx others
startup=""
for bytes in 1024 "${sizes[@]}"; do
  doc="$work/doc-$bytes.xml"
  [[ -f $doc ]] || python3 "$root/benchmarks/make-document.py" "$bytes" "$doc"
  tmpl="$work/doc-$bytes.template.xml"
  sed "s|</inv:invoices>|$template&|" "$doc" > "$tmpl"
  runs="$(runs_for "$bytes")"
  line="$(wine "$build/bin/sign_benchmark.exe" "$thumbprint" "$runs" "$(winepath -w "$doc")" --output \
          "$(winepath -w "$work/doc-$bytes.signed.xml")" | tr -d '\r')"
  verify "$work/doc-$bytes.signed.xml" "our"
  ours[$bytes]="$(field sign_ms "$line")"
  peak[$bytes]="$(field peak_working_set_mb "$line")"
  own[$bytes]="$(awk -v p="${peak[$bytes]}" -v b="$(field working_set_before_mb "$line")" 'BEGIN { printf "%.1f", p - b }')"
  reads[$bytes]="$(field read_signedxml_ms "$line")"
  xmlsec[$bytes]="$(xmlsec1_ms "$tmpl" "$runs")"
  peakx[$bytes]="$(xmlsec1_peak_mb "$tmpl")"
  [[ -n $startup ]] || startup="${xmlsec[$bytes]}"
  for who in santuario mono; do
    [[ -z ${others[$who:$bytes]:-} ]] || continue
    out="$work/doc-$bytes.$who.signed.xml"
    others[$who:$bytes]="$(peer_ms "$who" "$doc" "$runs" "$out")"
    [[ ${others[$who:$bytes]} == - ]] || verify "$out" "$who's"
  done
done

echo
echo "Sign in process (median) against xmlsec1 (whole process minus its 1 KB time: $startup ms)"
echo "and Santuario and Mono (in their processes around parse, sign and serialisation, median), RSA-2048;"
echo "vs fastest: Sign ms over the fastest peer (xmlsec1 only where its figure is above 1 ms of start-up noise);"
echo "own MB: Sign's own memory, the peak working set minus the working set just before Sign"
printf '%12s %12s %12s %10s %10s %9s %9s %8s %12s %13s %10s %10s\n' bytes "Sign ms" "xmlsec1 ms" ratio "peak MB" \
  "peak/doc" "own MB" "own/doc" "xmlsec1 MB" "Santuario ms" "Mono ms" "vs fastest"
for bytes in "${sizes[@]}"; do
  actual=$(wc -c < "$work/doc-$bytes.xml")
  peer=$(awk -v a="${xmlsec[$bytes]}" -v s="$startup" 'BEGIN { d = a - s; printf "%.1f", (d > 0.1 ? d : 0.1) }')
  awk -v b="$actual" -v o="${ours[$bytes]}" -v p="$peer" -v m="${peak[$bytes]}" -v x="${peakx[$bytes]}" \
      -v w="${own[$bytes]}" -v s="${others[santuario:$bytes]}" -v n="${others[mono:$bytes]}" '
    function ms(v) { return v == "-" ? "-" : sprintf("%.1f", v) }
    BEGIN {
      fastest = s == "-" ? n : n == "-" || s + 0 < n + 0 ? s : n
      if (p > 1.0 && (fastest == "-" || p + 0 < fastest + 0)) fastest = p
      printf "%12d %12.1f %12.1f %10.2f %10.1f %9.1f %9.1f %8.1f %12.1f %13s %10s %10s\n", b, o, p, o / p, m,
             m * 1048576 / b, w, w * 1048576 / b, x, ms(s), ms(n), fastest == "-" ? "-" : sprintf("%.2f", o / fastest)
    }'
done
echo "SignedXml read of the largest document: ${reads[${sizes[-1]}]} ms"

# Verify: each document signed once by Sign with the chained certificate,
# whose root the prefix's Root store holds, so that Verify checks the trust
# as a receiver's would (the chain, then the base policy), then verified in
# process; against xmlsec1 --verify (whole process minus its 1 KB time; the
# root trusted, the intermediate offered as untrusted) and Santuario (secure
# validation; parse and verification timed in its process, JIT warm) on the
# same signed file. Ratio: Verify ms over the peer's.
chained="$(test_thumbprint chained)"
xmlsec1_verify() {  # signed-file
  xmlsec1 --verify --enabled-key-data x509 --trusted-pem "$certs/chainroot.cert.pem" \
    --untrusted-pem "$certs/chainca.cert.pem" "$1" >/dev/null 2>&1
}
declare -A verify_ours verify_xmlsec verify_santuario
for bytes in 1024 "${sizes[@]}"; do
  [[ -z ${verify_ours[$bytes]:-} ]] || continue
  signed="$work/doc-$bytes.chained.xml"
  runs="$(runs_for "$bytes")"
  line="$(wine "$build/bin/sign_benchmark.exe" "$chained" 1 "$(winepath -w "$work/doc-$bytes.xml")" --output \
          "$(winepath -w "$signed")" --verify "$runs" | tr -d '\r')"
  verify_ours[$bytes]="$(field verify_ms "$line")"
  xmlsec1_verify "$signed" || echo "warning: xmlsec1 does not verify $signed" >&2
  verify_xmlsec[$bytes]="$(process_ms "$runs" xmlsec1_verify "$signed")"
  verify_santuario[$bytes]="$(peer_verify_ms santuario "$signed" "$runs")"
done
verify_startup="${verify_xmlsec[1024]}"
echo
echo "Verify in process (median; trust checked) against xmlsec1 --verify (whole process minus its 1 KB time:"
echo "$verify_startup ms) and Santuario (in its process around parse and verification, median), RSA-2048"
printf '%12s %12s %12s %12s %13s %13s\n' bytes "Verify ms" "xmlsec1 ms" "vs xmlsec1" "Santuario ms" "vs Santuario"
for bytes in "${sizes[@]}"; do
  awk -v b="$(wc -c < "$work/doc-$bytes.xml")" -v o="${verify_ours[$bytes]}" -v x="${verify_xmlsec[$bytes]}" \
      -v st="$verify_startup" -v s="${verify_santuario[$bytes]}" '
    BEGIN {
      d = x - st; if (d < 0.1) d = 0.1
      printf "%12d %12.1f %12.1f %12.2f %13s %13s\n", b, o, d, o / d, s == "-" ? "-" : sprintf("%.1f", s),
             s == "-" ? "-" : sprintf("%.2f", o / s)
    }'
done

# The same 10 MB document signed as XAdES-BES: the qualifying properties, their
# Ids and the second reference add a small element to the same work. Plain and
# XAdES runs take turns, so that both meet the same load on a shared machine;
# the figures are the fastest run of each.
xades_bytes=10485760
if [[ -f $work/doc-$xades_bytes.xml ]]; then
  plain_min="" xades_min=""
  for turn in 1 2 3; do
    line="$(wine "$build/bin/sign_benchmark.exe" "$thumbprint" "$(runs_for "$xades_bytes")" \
            "$(winepath -w "$work/doc-$xades_bytes.xml")" | tr -d '\r')"
    plain_min="$(awk -v a="$plain_min" -v b="$(field sign_min_ms "$line")" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }')"
    line="$(wine "$build/bin/sign_benchmark.exe" "$thumbprint" "$(runs_for "$xades_bytes")" \
            "$(winepath -w "$work/doc-$xades_bytes.xml")" --output "$(winepath -w "$work/doc-$xades_bytes.xades.xml")" \
            --set SignatureFormat=XAdES-BES | tr -d '\r')"
    xades_min="$(awk -v a="$xades_min" -v b="$(field sign_min_ms "$line")" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }')"
  done
  xmlsec1 --verify --enabled-key-data x509 --trusted-pem "$cert" \
    --id-attr:Id "http://uri.etsi.org/01903/v1.3.2#:SignedProperties" "$work/doc-$xades_bytes.xades.xml" \
    >/dev/null 2>&1 || echo "warning: the XAdES-BES document does not verify" >&2
  awk -v p="$plain_min" -v x="$xades_min" \
    'BEGIN { printf "XAdES-BES at 10 MB (fastest of three turns each): Sign %.1f ms against %.1f ms plain, %.3f times\n", x, p, x / p }'
fi
if [[ -n "${ours[1048576]:-}" && -n "${ours[16777216]:-}" ]]; then
  awk -v a="${ours[1048576]}" -v b="${ours[16777216]}" 'BEGIN { printf "16 MB costs %.1f times 1 MB\n", b / a }'
fi

# The signature shapes that formats prescribe, on the 10 MB document whose
# invoices stand in one element with an Id: a reference to that element,
# exclusive canonicalisation and C14N 1.1, each against the default on the
# same document. The default and the shapes take turns, five rounds, so that
# each shape's ratio is taken to the default of its own round (the machine's
# speed drifts between rounds); the figures are the medians over the rounds.
shape_bytes=10485760
if [[ " ${sizes[*]} " == *" $shape_bytes "* ]]; then
  doc="$work/doc-$shape_bytes-id.xml"
  [[ -f $doc ]] || python3 "$root/benchmarks/make-document.py" "$shape_bytes" "$doc" --id
  exc="http://www.w3.org/2001/10/xml-exc-c14n#" c14n11="http://www.w3.org/2006/12/xml-c14n11"
  shapes=("default" "ReferenceUri=#batch" "Canonicalization=$exc" "Canonicalization=$c14n11"
          "ReferenceUri=#batch Canonicalization=$exc" "ReferenceUri=#batch Canonicalization=$c14n11")
  declare -A shape_ms shape_ratio
  median() { xargs -n1 <<<"$1" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
  for round in 1 2 3 4 5; do
    for shape in "${shapes[@]}"; do
      settings=()
      [[ $shape == default ]] || for setting in $shape; do settings+=(--set "$setting"); done
      out="$work/doc-$shape_bytes-id.shape.signed.xml"
      line="$(wine "$build/bin/sign_benchmark.exe" "$thumbprint" "$(runs_for "$shape_bytes")" "$(winepath -w "$doc")" \
              --output "$(winepath -w "$out")" "${settings[@]}" | tr -d '\r')"
      xmlsec1 --verify --enabled-key-data x509 --trusted-pem "$cert" --id-attr:Id urn:example:invoice:batch \
        "$out" >/dev/null 2>&1 || echo "warning: the document signed with $shape does not verify" >&2
      ms="$(field sign_ms "$line")"
      [[ $shape == default ]] && round_default="$ms"
      shape_ms[$shape]+="$ms "
      shape_ratio[$shape]+="$(awk -v m="$ms" -v d="$round_default" 'BEGIN { printf "%.4f", m / d }') "
    done
  done
  echo
  echo "Signature shapes on the $shape_bytes-byte document with an Id on the element that holds the invoices"
  echo "(Sign ms: median of five rounds' medians; ratio: median of each round's ratio to that round's default)"
  printf '%-72s %10s %8s\n' shape "Sign ms" ratio
  for shape in "${shapes[@]}"; do
    printf '%-72s %10.1f %8.3f\n' "$shape" "$(median "${shape_ms[$shape]}")" "$(median "${shape_ratio[$shape]}")"
  done
fi
