# Sourced: the target architecture that QUILLFORGE_ARCH names (x86, the
# default, or x64) and what follows from it:
#   $arch       x86 | x64
#   $triple     the MinGW-w64 target
#   $toolchain  the CMake toolchain file
arch="${QUILLFORGE_ARCH:-x86}"
case "$arch" in
x86) triple=i686-w64-mingw32 ;;
x64) triple=x86_64-w64-mingw32 ;;
*) echo "QUILLFORGE_ARCH must be x86 or x64, not '$arch'" >&2; exit 2 ;;
esac
toolchain="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/toolchain-${triple%%-*}-mingw.cmake"
