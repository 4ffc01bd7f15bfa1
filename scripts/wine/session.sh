# Sourced: gives the caller an X display and ends, on exit, what it started
# (its Xvfb and the prefix's wineserver), so nothing outlives the run.
: "${WINEPREFIX:?}"
_session_xvfb_pid=""
_session_end() {
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  if [[ -n "$_session_xvfb_pid" ]]; then
    kill "$_session_xvfb_pid" >/dev/null 2>&1 || true
    wait "$_session_xvfb_pid" 2>/dev/null || true
  fi
}
trap _session_end EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  for n in $(seq 90 190); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
    _session_xvfb_pid=$!
    for _ in $(seq 50); do
      [[ -e /tmp/.X11-unix/X$n ]] && break
      sleep 0.1
    done
    if [[ -e /tmp/.X11-unix/X$n ]]; then
      export DISPLAY=":$n"
      break
    fi
    kill "$_session_xvfb_pid" 2>/dev/null || true
    _session_xvfb_pid=""
  done
  [[ -n "${DISPLAY:-}" ]] || { echo "no free X display for Xvfb" >&2; exit 1; }
fi
