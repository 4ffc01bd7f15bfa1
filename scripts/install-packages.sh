#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  cmake ninja-build dpkg-dev patch quilt
  g++-mingw-w64-i686-posix mingw-w64-i686-dev mingw-w64-tools binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  # A 64-bit prefix runs the 64-bit module and, through its WoW64 side, the 32-bit one.
  wine wine32 wine64 xvfb x11-utils
  xmlsec1 libxml2-utils openssl python3 time
  googletest
  # sign.js on an ANSI code page other than 1252: the test makes a Polish
  # locale of its own for Wine from these definitions.
  locales
  # The conformance tests' verifiers: Santuario (Java), libxml2's
  # canonicaliser for Python; xml-crypto comes from npm and .NET's SignedXml
  # from NuGet. Mono's SignedXml is the benchmark's peer.
  default-jdk-headless libxml-security-java
  mono-mcs libmono-system-security4.0-cil libmono-system-xml4.0-cil
  python3-libxml2
  # The XAdES check reads certificates with it; xadesjs comes from npm.
  python3-cryptography
  # The release: Authenticode signatures and the web page's cabinets.
  osslsigncode gcab
  # The source checks: scripts/format.sh and scripts/tidy.sh, of one version
  # because another formats and warns differently.
  clang-format-14 clang-tidy-14
)
# Node.js may come from elsewhere; Debian's only where there is none.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

stamp=/var/cache/quillforge-packages.stamp
want="$(printf '%s\n' "${packages[@]}" | sha256sum | cut -c1-16)"
if [[ -f $stamp && "$(cat "$stamp")" == "$want" ]] && dpkg -s "${packages[@]}" >/dev/null 2>&1; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi

# Source packages of the dependencies come from deb-src entries: where the
# machine has none, one beside each of its own entries for the release's main
# suite, with the same mirror, suites, components and key.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  shopt -s nullglob
  {
    for file in /etc/apt/sources.list.d/*.sources; do
      awk -v suite="$codename" 'BEGIN { RS = ""; FS = "\n" }
        {
          types = ""; suites = ""; keep = ""
          for (i = 1; i <= NF; i++) {
            if ($i ~ /^Types:/) types = $i
            if ($i ~ /^Suites:/) suites = $i
            if ($i ~ /^(URIs|Suites|Components|Signed-By):/) keep = keep $i "\n"
          }
          if (types ~ /[ \t]deb([ \t]|$)/ && (suites " ") ~ ("[ \t]" suite "[ \t]"))
            printf "Types: deb-src\n%s\n", keep
        }' "$file"
    done
  } > /tmp/quillforge-src.sources
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    awk -v suite="$codename" '$1 == "deb" {
        for (i = 2; i <= NF; i++) if ($i == suite) { sub(/^deb/, "deb-src"); print; break }
      }' "$file"
  done > /tmp/quillforge-src.list
  [[ -s /tmp/quillforge-src.sources ]] && mv /tmp/quillforge-src.sources /etc/apt/sources.list.d/quillforge-src.sources
  [[ -s /tmp/quillforge-src.list ]] && mv /tmp/quillforge-src.list /etc/apt/sources.list.d/quillforge-src.list
  rm -f /tmp/quillforge-src.sources /tmp/quillforge-src.list
  if ! ls /etc/apt/sources.list.d/quillforge-src.* >/dev/null 2>&1; then
    echo "install-packages.sh: no apt entry for $codename to take a deb-src entry from" >&2
    exit 1
  fi
fi

apt-get update -qq
apt-get install -y -qq --no-install-recommends "${packages[@]}"
echo "$want" > "$stamp"
