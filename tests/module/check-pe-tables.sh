#!/usr/bin/env bash
# The module is self-contained: it imports only Windows system DLLs, exports
# its entry points by the agreed ordinals, names itself in its export table
# and is built for the machine its architecture asks for.
#   check-pe-tables.sh <module.dll> <objdump> x86 | x64
set -euo pipefail
dll="$1" objdump="$2" arch="$3"
dump="$("$objdump" -p "$dll")"
fail=0

# The COFF header's machine and the optional header's magic, read from the
# file itself: i386 with PE32, or AMD64 with PE32+.
case "$arch" in
x86) expected_machine=014c expected_magic=010b ;;
x64) expected_machine=8664 expected_magic=020b ;;
*) echo "unknown architecture $arch"; exit 2 ;;
esac
word_at() {  # offset: the little-endian 16-bit word there, as 4 hex digits
  od -An -tx1 -j "$1" -N2 "$dll" | awk '{ print $2 $1 }'
}
pe="$(od -An -tu4 -j 60 -N4 "$dll" | tr -d ' ')"
[[ "$(od -An -c -j "$pe" -N4 "$dll" | tr -d ' ')" == 'PE\0\0' ]] || { echo "no PE signature"; exit 1; }
machine="$(word_at $((pe + 4)))"
magic="$(word_at $((pe + 24)))"
if [[ "$machine" != "$expected_machine" || "$magic" != "$expected_magic" ]]; then
  echo "machine $machine with magic $magic, expected $expected_machine with $expected_magic ($arch)"; fail=1
fi

allowed="ADVAPI32.dll BCRYPT.dll CRYPT32.dll CRYPTUI.dll NCRYPT.dll GDI32.dll KERNEL32.dll msvcrt.dll OLE32.dll OLEAUT32.dll USER32.dll COMCTL32.dll"
while read -r name; do
  if ! grep -qiw -- "$name" <<<"$allowed"; then
    echo "unexpected import: $name"; fail=1
  fi
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$dump")

module_name="$(sed -n 's/^Name\s\+[0-9a-f]\+\s\+//p' <<<"$dump")"
if [[ "$module_name" != "QuillforgePennaLiteAX.dll" ]]; then
  echo "export directory names '$module_name'"; fail=1
fi

# Ordinal/name pairs from the export name table: "[ordinal-base] name".
exports="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[\s*\([0-9]\+\)\] \(.*\)$/\1 \2/p')"
base="$(sed -n 's/^Ordinal Base\s\+//p' <<<"$dump")"
actual="$(while read -r index name; do echo "$((index + base)) $name"; done <<<"$exports" | sort -n)"
expected="$(cat "$(dirname "$0")/expected-exports.txt")"
if [[ "$actual" != "$expected" ]]; then
  echo "exports differ:"; diff <(echo "$expected") <(echo "$actual") || true; fail=1
fi

[[ $fail -eq 0 ]] && echo "$arch: machine, imports, exports and module name as expected"
exit $fail
