# Sourced: a throwaway copy of the prefix that WINEPREFIX names, for a test
# that must not share the prefix's registrations or user profile with the
# tests that run beside it.
#   prefix_copy <work dir>      copies the prefix to <work dir>/prefix, makes it
#                               the current one and starts its services
#   end_prefix_copy <work dir>  stops its wineserver (and the session, when
#                               prefix_copy started one) and removes it
_prefix_copy_scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

prefix_copy() {
  local work="$1"
  "$_prefix_copy_scripts/ensure-prefix.sh"
  rm -rf "$work"
  mkdir -p "$work"
  cp -a "$WINEPREFIX" "$work/prefix"
  export WINEPREFIX="$work/prefix"
  source "$_prefix_copy_scripts/env.sh"
  # Message boxes need a display; ctest runs hand theirs down.
  [[ -n "${DISPLAY:-}" ]] || source "$_prefix_copy_scripts/session.sh"
  "$_prefix_copy_scripts/start-services.sh"
}

end_prefix_copy() {
  wineserver -k >/dev/null 2>&1 || true
  if declare -F _session_end >/dev/null; then _session_end; fi
  rm -rf "$1/prefix"
}
