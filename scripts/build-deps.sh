#!/usr/bin/env bash
# Cross-builds the static dependencies (Xerces-C, xml-security-c, GoogleTest)
# from Debian's sources into a cache outside the clone, and prints its path.
# The cache key covers the versions and this recipe, so a changed recipe
# builds afresh and an unchanged one is reused. QUILLFORGE_ARCH (x86 or x64)
# picks the target; each architecture has its own prefix, side by side.
# QUILLFORGE_DEPS_FLAGS replaces the optimisation flags (benchmarks/profile.sh
# keeps frame pointers); it is part of the key.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/arch.sh"

xerces_version="3.2.4+debian-1"
xsec_version="2.0.4-2"

flags="${QUILLFORGE_DEPS_FLAGS:--O2}"
recipe_hash="$( (cat "$here/build-deps.sh" $(find "$here/deps" -type f | LC_ALL=C sort) "$here/arch.sh" "$toolchain"; echo "$arch $flags") |
  sha256sum | cut -c1-12)"
cache_root="${QUILLFORGE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillforge}"
prefix="$cache_root/deps-$arch-xerces${xerces_version%%+*}-xsec${xsec_version%%-*}-$recipe_hash"

# Each use marks the prefix as used; a build drops the prefixes that no
# build has used for a week (their recipes are gone from every checkout
# here), and leaves those that other checkouts and worktrees still use.
unused_days=7
if [[ -f "$prefix/.complete" ]]; then
  touch "$prefix/.complete"
  echo "$prefix"
  exit 0
fi
# Builds that run at the same time (a test run and a demo, say) build the
# prefix once: the others wait and then find it complete.
mkdir -p "$cache_root"
exec 9>"$prefix.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi

jobs="$(nproc)"
work="$(mktemp -d "$cache_root.work.XXXXXX" 2>/dev/null || { mkdir -p "$cache_root"; mktemp -d "$cache_root/work.XXXXXX"; })"
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"

log() { echo "build-deps: $*" >&2; }

cd "$work"
log "fetching Debian sources"
# dpkg-source applies Debian's patches when it unpacks.
apt-get source -qq "xerces-c=$xerces_version" "xml-security-c=$xsec_version" >/dev/null 2>"$work/apt-source.log" \
  || { cat "$work/apt-source.log" >&2; exit 1; }
xerces_src="$(find "$work" -maxdepth 1 -type d -name 'xerces-c-*' | head -1)"
xsec_src="$(find "$work" -maxdepth 1 -type d -name 'xml-security-c-*' | head -1)"
# Our own patches, on top of Debian's, in the order of each library's
# series file, one change a file; each patch's header says what it changes,
# why, and what it keeps the same. Most change only speed and leave every
# output as it was; Xerces' entity bound refuses inputs that parsed before,
# and two of xml-security-c's correct its canonical form (the order of
# attributes whose namespace names begin one another, the xml prefix).
apply_series() {
  local dir="$1" source="$2" name
  while read -r name; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    patch -s -d "$source" -p1 < "$dir/$name"
  done < "$dir/series"
}
apply_series "$here/deps/patches/xerces-c" "$xerces_src"
apply_series "$here/deps/patches/xml-security-c" "$xsec_src"

log "building Xerces-C"
cmake -S "$xerces_src" -B "$work/xerces-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="$flags -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="$flags -DNDEBUG" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -Dtranscoder=windows -Dnetwork=OFF -Dmessage-loader=inmemory -Dmutex-manager=windows \
  >"$work/xerces-configure.log" || { cat "$work/xerces-configure.log" >&2; exit 1; }
cmake --build "$work/xerces-build" --target xerces-c -j "$jobs" >"$work/xerces-build.log" \
  || { tail -50 "$work/xerces-build.log" >&2; exit 1; }
# Only the library's own install rules: the tarball lacks the docs and the samples are not built.
cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$work/xerces-build/src/cmake_install.cmake" >/dev/null
xerces_config="$(dirname "$(find "$prefix" -name XercesCConfig.cmake | head -1)")"

log "building xml-security-c"
cmake -S "$here/deps" -B "$work/xsec-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="$flags -DNDEBUG" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DXercesC_DIR="$xerces_config" \
  -DXSEC_SOURCE_DIR="$xsec_src" >"$work/xsec-configure.log" \
  || { cat "$work/xsec-configure.log" >&2; exit 1; }
cmake --build "$work/xsec-build" -j "$jobs" >"$work/xsec-build.log" \
  || { tail -50 "$work/xsec-build.log" >&2; exit 1; }
cmake --install "$work/xsec-build" >/dev/null

log "building GoogleTest"
cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=ON \
  >"$work/gtest-configure.log" || { cat "$work/gtest-configure.log" >&2; exit 1; }
cmake --build "$work/gtest-build" -j "$jobs" >"$work/gtest-build.log" \
  || { tail -50 "$work/gtest-build.log" >&2; exit 1; }
cmake --install "$work/gtest-build" >/dev/null

# Both libraries go into the module: the release carries their notices and licences.
install -D -m 644 "$xerces_src/NOTICE" "$prefix/share/licenses/xerces-c/NOTICE"
install -D -m 644 "$xerces_src/LICENSE" "$prefix/share/licenses/xerces-c/LICENSE"
install -D -m 644 "$xsec_src/NOTICE.txt" "$prefix/share/licenses/xml-security-c/NOTICE"
install -D -m 644 "$xsec_src/LICENSE.txt" "$prefix/share/licenses/xml-security-c/LICENSE"

touch "$prefix/.complete"
for old in "$cache_root"/deps-*/.complete; do
  [[ -f "$old" ]] || continue
  old="$(dirname "$old")"
  if [[ "$old" != "$prefix" && -n "$(find "$old/.complete" -mtime +"$unused_days")" ]]; then
    log "dropping $(basename "$old"), unused for more than $unused_days days"
    rm -rf "$old" "$old.lock"
  fi
done
echo "$prefix"
