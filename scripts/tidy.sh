#!/usr/bin/env bash
# clang-tidy 14 over our C++ sources, with the checks that .clang-tidy names.
# Each file is compiled as the build compiles it (the tree's
# compile_commands.json: our include dirs and the dependencies' from the
# cache), for MinGW-w64's target and with the headers its g++ uses.
# QUILLFORGE_ARCH picks the tree, as for configure.sh (x86: build/, x64:
# build/x64/), which it configures and builds first. Prints each finding once
# (the full report, with notes, is tidy.log in the tree) and fails when there
# is any. Takes about 2 minutes on 15 cores once the tree is built.
#   bash scripts/tidy.sh [regex of the files to check]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/arch.sh"
build="$(bash "$root/scripts/configure.sh")"
files="${1:-\\.cpp\$}"

# The search path of the MinGW-w64 g++, less GCC's own intrinsics headers:
# clang brings its own. -nostdinc, because for this target clang would look
# in the host's /usr/include and miss Debian's GCC directory (12-posix).
gxx="$triple-g++-posix"
gcc_dir="$(realpath "$("$gxx" -print-file-name=include)/..")"
includes=(-nostdinc -isystem "$(clang++-14 -print-resource-dir)/include")
while read -r dir; do
  dir="$(realpath "$dir")"
  [[ $dir == "$gcc_dir/include" || $dir == "$gcc_dir/include-fixed" ]] && continue
  includes+=(-isystem "$dir")
done < <("$gxx" -E -x c++ -v - </dev/null 2>&1 | sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/{/^ /p}')
extra=()
for arg in "${includes[@]}"; do extra+=("-extra-arg=$arg"); done

# Diagnostics in our own headers too, not in the build tree's generated ones.
folders="$(cd "$root" && git ls-files -- '*.cpp' '*.h' | cut -d/ -f1 | grep -v '\.' | sort -u | paste -sd'|')"
log="$build/tidy.log"
status=0
run-clang-tidy-14 -quiet -clang-tidy-binary "$(command -v clang-tidy-14)" -p "$build" -j "$(nproc)" \
  -header-filter="^$root/($folders)/" -extra-arg-before="--target=$triple" "${extra[@]}" "$files" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$log" || status=1
findings="$(grep -E '^/.*: (warning|error): ' "$log" | sed "s#^$root/##" | sort -u || true)"
if [[ -n $findings ]]; then
  echo "$findings"
  echo "tidy.sh: $(wc -l <<<"$findings") findings ($arch); the full report is $log" >&2
  exit 1
fi
if [[ $status != 0 ]]; then
  echo "tidy.sh: clang-tidy failed ($arch); see $log" >&2
  exit 1
fi
echo "tidy.sh: no findings ($arch)" >&2
