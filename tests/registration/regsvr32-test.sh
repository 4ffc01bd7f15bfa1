#!/usr/bin/env bash
# Drives the module's self-registration as installers do, in a throwaway copy
# of the build's Wine prefix (so no other test sees the registrations), and
# compares the registry with the expected entries.
#   regsvr32-test.sh <module.dll> <selfreg_call.exe> <work dir> machine-and-user | manager-missing
# WINEPREFIX names the build's prefix, QUILLFORGE_ARCH the module's architecture:
# regsvr32 and reg run in its bitness, in its view of the registry.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wine_scripts="$here/../../scripts/wine"
dll="$1" selfreg="$2" work="$3" mode="$4"

"$wine_scripts/ensure-prefix.sh"
copy="$work/prefix-$mode"
rm -rf "$copy"
mkdir -p "$work"
cp -a "$WINEPREFIX" "$copy"
export WINEPREFIX="$copy"
source "$wine_scripts/env.sh"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$copy"' EXIT

module="$(winepath -w "$dll")"
control='{03B2AFF0-FFD7-411A-854D-1182C70AE728}'
page='{8EE4961C-99F4-454A-9D49-05D6EF9DA0FA}'
library='{322933A2-4AE3-4585-8E10-15C8073B6CCB}'
dispatch='{64A62D97-8BE7-4F80-A8BE-02472FDA1A6C}'
scripting='{7DD95801-9882-11CF-9FA9-00AA006C42C4}'
initializing='{7DD95802-9882-11CF-9FA9-00AA006C42C4}'
platform=win32
[[ "${QUILLFORGE_ARCH:-x86}" == x64 ]] && platform=win64
machine='HKCR'
user='HKCU\Software\Classes'
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The module's class and ProgID entries below a classes root, one sorted
# "key | value name | data" line per value ("key |" for a key without values),
# keys relative to the root and the module's path written as <module>.
dump_classes() {
  local root="$1" key text
  text="$(for key in "CLSID\\$control" "CLSID\\$page" Quillforge.PennaLiteCtrl.1 Quillforge.PennaLitePropPage.1; do
    system_wine reg query "$root\\$key" /s 2>/dev/null | tr -d '\r' || true
  done | awk -F '    ' '
    function flush() { if (key != "" && !values) print key " |" }
    /^HKEY_/ { flush(); key = $0; sub(/^HKEY_CLASSES_ROOT\\|^HKEY_CURRENT_USER\\Software\\Classes\\/, "", key); values = 0; next }
    /^    / { values = 1; line = key " | " $2 " | " $4; sub(/ +$/, "", line); print line }
    END { flush() }')"
  printf '%s\n' "${text//"$module"/<module>}" | sed '/^$/d' | LC_ALL=C sort
}

value() {  # root key [value name]: the value's data, empty when absent
  local line
  if [[ $# -eq 3 ]]; then line="$(system_wine reg query "$1\\$2" /v "$3" 2>/dev/null | tr -d '\r' | grep -F "    $3    " || true)"
  else line="$(system_wine reg query "$1\\$2" /ve 2>/dev/null | tr -d '\r' | grep -F '    (Default)    ' || true)"
  fi
  awk -F '    ' '{ print $4 }' <<<"$line"
}

has_key() { system_wine reg query "$1\\$2" >/dev/null 2>&1; }

expect_classes() {  # root expected-file description
  local actual expected
  actual="$(dump_classes "$1")"
  expected="$(LC_ALL=C sort "$2")"
  if [[ "$actual" != "$expected" ]]; then
    fail "$3: class entries differ (expected, actual):"
    diff <(echo "$expected") <(echo "$actual") || true
  fi
}

expect_no_classes() {  # root description
  local actual
  actual="$(dump_classes "$1")"
  [[ -z "$actual" ]] || { fail "$2: entries left behind:"; echo "$actual"; }
}

expect_type_library() {  # root description
  [[ "$(value "$1" "TypeLib\\$library\\1.0\\0\\$platform")" == "$module" ]] || fail "$2: type library not registered for the module"
  has_key "$1" "Interface\\$dispatch" || fail "$2: dispatch interface not registered"
}

expect_no_type_library() {  # root description
  ! has_key "$1" "TypeLib\\$library" || fail "$2: type library still registered"
  ! has_key "$1" "Interface\\$dispatch" || fail "$2: dispatch interface still registered"
}

expect_categories() {  # root description
  [[ "$(value "$1" "Component Categories\\$scripting" 409)" == "Controls that are safely scriptable" ]] ||
    fail "$2: safe-for-scripting category description"
  [[ "$(value "$1" "Component Categories\\$initializing" 409)" == "Controls safely initializable from persistent data" ]] ||
    fail "$2: safe-for-initializing category description"
}

run() {  # description expected-exit command...
  local description="$1" expected="$2" status=0
  shift 2
  system_wine "$@" || status=$?
  [[ $status -eq $expected ]] || fail "$description: exit $status, expected $expected"
}

selfreg() {  # description expected-HRESULT selfreg_call arguments...
  local description="$1" expected="$2" result
  shift 2
  result="$(wine "$selfreg" "$module" "$@" | tr -d '\r')" || true
  [[ "$result" == "$expected" ]] || fail "$description: returned '$result', expected $expected"
}

case "$mode" in
machine-and-user)
  run "clean start" 0 regsvr32 /s /u "$module"
  expect_no_classes "$machine" "clean start"
  selfreg "unregister when not registered" 0x00000000 unregister

  run "register" 0 regsvr32 /s "$module"
  expect_classes "$machine" "$here/expected-classes.txt" "register"
  expect_type_library "$machine" "register"
  expect_categories "$machine" "register"
  run "register again" 0 regsvr32 /s "$module"
  expect_classes "$machine" "$here/expected-classes.txt" "register again"
  expect_type_library "$machine" "register again"

  run "unregister" 0 regsvr32 /s /u "$module"
  expect_no_classes "$machine" "unregister"
  expect_no_type_library "$machine" "unregister"
  expect_categories "$machine" "unregister keeps the categories"
  run "unregister again" 0 regsvr32 /s /u "$module"

  run "register per user" 0 regsvr32 /s /n /i:user "$module"
  expect_classes "$user" "$here/expected-classes.txt" "register per user"
  expect_type_library "$user" "register per user"
  expect_categories "$user" "register per user"
  expect_no_classes "$machine" "register per user leaves the machine"
  expect_no_type_library "$machine" "register per user leaves the machine"
  run "unregister per user" 0 regsvr32 /s /u /n /i:user "$module"
  expect_no_classes "$user" "unregister per user"
  expect_no_type_library "$user" "unregister per user"
  expect_categories "$user" "unregister per user keeps the categories"
  selfreg "unknown install command line" 0x80070057 install machine
  expect_no_classes "$machine" "unknown install command line"
  ;;
manager-missing)
  # Without its class registration the component categories manager cannot be created.
  system_wine reg delete 'HKLM\Software\Classes\CLSID\{0002E005-0000-0000-C000-000000000046}' /f >/dev/null
  selfreg "register without the categories manager" 0x80040201 register
  expect_classes "$machine" <(grep -v 'Implemented Categories' "$here/expected-classes.txt") \
    "register without the categories manager"
  expect_type_library "$machine" "register without the categories manager"
  ;;
*)
  echo "unknown mode $mode"; exit 2 ;;
esac

[[ $failures -eq 0 ]] && echo "$mode: all registration checks passed"
[[ $failures -eq 0 ]]
