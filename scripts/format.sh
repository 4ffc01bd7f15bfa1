#!/usr/bin/env bash
# Our C++ sources against .clang-format.
#   bash scripts/format.sh [--check]   lists the files whose format differs; fails when there are any
#   bash scripts/format.sh --fix       formats them in place
# Our own files are the ones git knows or would add: the build trees are
# ignored, and the dependencies are built outside the clone.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:---check}"
case "$mode" in
--check | --fix) ;;
*) echo "usage: $0 [--check | --fix]" >&2; exit 2 ;;
esac
# Another version formats differently: the check is of this one.
format=clang-format-14
if ! command -v "$format" >/dev/null; then
  echo "$format is missing: bash scripts/install-packages.sh installs it" >&2
  exit 2
fi
cd "$root"
files=()
while IFS= read -r -d '' file; do
  [[ -f $file ]] && files+=("$file")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')

if [[ $mode == --fix ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 "$format" -i --style=file
  exit 0
fi
# One file a line for each that differs, side by side on every core.
differing="$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 sh -c '
  for file; do "$0" --style=file "$file" | cmp -s - "$file" || echo "$file"; done' "$format" | sort)"
if [[ -n $differing ]]; then
  echo "$differing"
  echo "format.sh: $(wc -l <<<"$differing") of ${#files[@]} files differ from .clang-format; bash scripts/format.sh --fix formats them" >&2
  exit 1
fi
echo "format.sh: all ${#files[@]} files match .clang-format" >&2
