# Sourced by the host tests: a throwaway copy of the build's Wine prefix
# (WINEPREFIX names the build's prefix) with the control registered by Wine's
# regsvr32 and the test certificates in "MY", so that tests running in
# parallel never see the registration; a watcher that records the dialogs
# the host shows; failure counting. On exit the copy's wineserver ends and
# the copy goes; what the test wrote stays in the work directory.
hosts_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wine_scripts="$hosts_dir/../../scripts/wine"
source "$wine_scripts/prefix-copy.sh"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

finish() {
  [[ $failures -eq 0 ]] && echo "all checks passed"
  [[ $failures -eq 0 ]]
}

_host_prefix_end() {
  [[ -n "${watcher:-}" ]] && { touch "$stop"; wait "$watcher" 2>/dev/null || true; }
  end_prefix_copy "$work"
}

# Registering is this set-up's step, not what the host tests check (the
# registration tests and expect_registered do). Once, on a loaded machine, it
# failed without a word; a second try runs with Wine's error and loader
# channels on, so that a repeat shows why, and the first failure stays visible.
register_module() {  # <module, as a Windows path>
  local status=0
  system_wine regsvr32 /s "$1" || status=$?
  [[ $status -eq 0 ]] && return 0
  echo "regsvr32 /s $1 exited with $status; trying once more with WINEDEBUG=err+all,+loaddll"
  status=0
  WINEDEBUG=err+all,+loaddll system_wine regsvr32 /s "$1" >"$work/regsvr32.log" 2>&1 || status=$?
  [[ $status -eq 0 ]] && { echo "the second regsvr32 registered the module"; return 0; }
  tail -40 "$work/regsvr32.log"
  echo "regsvr32 failed again (exit $status)"
  exit 1
}

host_prefix() {  # <bin dir> <certificate dir> <work dir> [<module>, by default the bin dir's]
  bin="$1" certs="$2" work="$3"
  prefix_copy "$work"
  trap _host_prefix_end EXIT
  register_module "$(winepath -w "${4:-$bin/QuillforgePennaLiteAX.dll}")"
  wine "$bin/test_certificates_setup.exe" >"$work/certificates.log" 2>&1 ||
    { cat "$work/certificates.log"; echo "installing the test certificates failed"; exit 1; }
}

windows_path() { winepath -w "$1" 2>/dev/null; }

thumbprint() {  # <certificate name>: SHA-1, upper-case hexadecimal
  openssl x509 -in "$certs/$1.cert.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g'
}

start_boxes() {  # <name>: records the dialogs shown from now on in $work/<name>.boxes
  boxes="$work/$1.boxes" stop="$work/$1.stop"
  rm -f "$boxes" "$stop"
  wine "$bin/box_watcher.exe" "$(windows_path "$boxes")" "$(windows_path "$stop")" &
  watcher=$!
  while [[ ! -e "$boxes" ]] && kill -0 "$watcher" 2>/dev/null; do sleep 0.1; done
}

stop_boxes() {
  touch "$stop"
  wait "$watcher" || fail "the box watcher failed"
  watcher=""
}

expect_same() {  # <description> <expected file> <actual file>
  diff -u "$2" "$3" >"$work/diff" || { fail "$1 (expected, actual):"; cat "$work/diff"; }
}

# xmlsec1 on the last Signature of a file, with the key options given.
verifies() {  # <file> <xmlsec1 options...>
  local file="$1"; shift
  xmlsec1 --verify --node-xpath "(//*[local-name()='Signature'])[last()]" "$@" "$file" >/dev/null 2>&1
}

# An element in front of the first Signature: content that its digest covers.
tampered_copy() {  # <file> <copy>
  sed '0,/<Signature /s//<tampered\/>&/' "$1" >"$2"
  ! cmp -s "$1" "$2"
}

expect_verified() {  # <description> <file> <xmlsec1 key options...>: passes, and a tampered copy fails
  local description="$1" file="$2"; shift 2
  verifies "$file" "$@" || fail "$description: xmlsec1 rejects $(basename "$file")"
  if tampered_copy "$file" "$file.tampered"; then
    ! verifies "$file.tampered" "$@" || fail "$description: xmlsec1 accepts a tampered copy"
  else
    fail "$description: no Signature to tamper with in $(basename "$file")"
  fi
}
