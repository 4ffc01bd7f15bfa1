#!/usr/bin/env bash
# The module is self-contained: it imports only Windows system DLLs, exports
# its entry points by the agreed ordinals and names itself in its export table.
set -euo pipefail
dll="$1"
dump="$(i686-w64-mingw32-objdump -p "$dll")"
fail=0

allowed="ADVAPI32.dll CRYPT32.dll CRYPTUI.dll GDI32.dll KERNEL32.dll msvcrt.dll OLE32.dll OLEAUT32.dll USER32.dll COMCTL32.dll"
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

[[ $fail -eq 0 ]] && echo "imports, exports and module name as expected"
exit $fail
