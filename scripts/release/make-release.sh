#!/usr/bin/env bash
# Puts what a Windows administrator deploys into one folder, from the two
# built trees: the 32-bit and 64-bit modules, one cabinet per architecture
# with its INF for web pages, sign.js, verify.js, verify.ps1, the examples, the Windows
# README, LICENSE, NOTICE (ours and the linked libraries') and SHA256SUMS.
#   make-release.sh <32-bit build> <64-bit build> <release dir>
# With a code-signing certificate the modules and the cabinets carry an
# Authenticode signature: QUILLFORGE_SIGN_PFX names the PFX file,
# QUILLFORGE_SIGN_PASSWORD holds its password (handed to osslsigncode on its
# standard input, never on a command line), QUILLFORGE_SIGN_TIMESTAMP_URL
# optionally names an RFC 3161 time-stamping service.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
x86_build="$1" x64_build="$2" release="$3"
module=QuillforgePennaLiteAX.dll

log() { echo "release: $*" >&2; }

authenticode() {  # <file>: signs it in place when a certificate is given
  [[ -n "${QUILLFORGE_SIGN_PFX:-}" ]] || return 0
  local timestamp=()
  [[ -n "${QUILLFORGE_SIGN_TIMESTAMP_URL:-}" ]] && timestamp=(-ts "$QUILLFORGE_SIGN_TIMESTAMP_URL")
  printf '%s' "${QUILLFORGE_SIGN_PASSWORD:-}" |
    osslsigncode sign -pkcs12 "$QUILLFORGE_SIGN_PFX" -readpass - -h sha256 \
      -n "QuillforgePennaLiteAX XML signing control" "${timestamp[@]}" -in "$1" -out "$1.signed" >"$1.log" 2>&1 ||
    { cat "$1.log" >&2; rm -f "$1.signed" "$1.log"; log "signing $(basename "$1") failed"; return 1; }
  mv "$1.signed" "$1"
  rm -f "$1.log"
}

[[ -n "${QUILLFORGE_SIGN_PFX:-}" && ! -f "$QUILLFORGE_SIGN_PFX" ]] && { log "no PFX file at $QUILLFORGE_SIGN_PFX"; exit 1; }
rm -rf "$release"
mkdir -p "$release/examples"
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT

version=""
for arch in x86 x64; do
  build="$x86_build"
  [[ $arch == x64 ]] && build="$x64_build"
  mkdir -p "$release/$arch" "$staging/$arch"
  cp "$build/bin/$module" "$release/$arch/$module"
  authenticode "$release/$arch/$module"

  # The INF's version is the module's own version block: the page's
  # codebase asks for it, and the browser compares it with what is installed.
  arch_version="$(python3 "$root/scripts/release/module-version.py" "$release/$arch/$module")"
  [[ -z "$version" || "$version" == "$arch_version" ]] ||
    { log "the modules' versions differ: $version and $arch_version"; exit 1; }
  version="$arch_version"
  cp "$release/$arch/$module" "$staging/$arch/$module"
  sed -e "s/@VERSION@/$version/g" -e "s/@PLATFORM@/$arch/g" "$root/windows/QuillforgePennaLiteAX.inf.in" |
    sed 's/$/\r/' >"$staging/$arch/QuillforgePennaLiteAX.inf"
  (cd "$staging/$arch" && gcab -c -z -n "$release/$arch/QuillforgePennaLiteAX.cab" "$module" QuillforgePennaLiteAX.inf)
  authenticode "$release/$arch/QuillforgePennaLiteAX.cab"
done
log "modules and cabinets for version $version${QUILLFORGE_SIGN_PFX:+, signed}"

cp "$root/windows/sign.js" "$root/windows/verify.js" "$root/windows/verify.ps1" "$release/"
cp "$root/windows/README.md" "$release/README.md"
cp "$root"/examples/* "$release/examples/"
cp "$root/LICENSE" "$release/LICENSE"
deps="$(sed -n 's/^DEPS_PREFIX:PATH=//p' "$x86_build/CMakeCache.txt")"
{
  cat "$root/NOTICE"
  for library in xerces-c xml-security-c; do
    printf '\n----------------------------------------------------------------------\n%s\n\n' "$library"
    cat "$deps/share/licenses/$library/NOTICE"
  done
} >"$release/NOTICE"
(cd "$release" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
echo "$release"
