# Sourced: the Wine settings every project program runs with. The prefix is
# a 64-bit one: 64-bit programs run from system32, 32-bit ones beside them
# through WoW64 (syswow64), as on 64-bit Windows.
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers: nothing here needs them and they cannot be fetched.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the build}"
export WINEPREFIX

# Wine's own programs (reg, regsvr32, cscript) in the bitness of the module
# that QUILLFORGE_ARCH names (x86 by default). `wine` starts them as 32-bit
# programs, in the 32-bit view of the registry (its loader is the 32-bit one,
# and system32 then means syswow64); the 64-bit ones need the 64-bit loader.
# They are named by their file in the prefix: a bare name goes through
# start.exe, whose ShellExecuteEx now and then failed under load ("Internal
# error") before the program ran; the loader starts a file itself.
#   system_wine <program> [arguments...]
#   system_loader: the loader that system_wine runs them with, for timeout and its kind
#   system_program <program>: the program's file, for that loader
system_loader() {
  if [[ "${QUILLFORGE_ARCH:-x86}" == x64 ]]; then echo /usr/lib/wine/wine64; else echo wine; fi
}
system_program() {
  local folder=syswow64
  [[ "${QUILLFORGE_ARCH:-x86}" == x64 ]] && folder=system32
  echo "$WINEPREFIX/drive_c/windows/$folder/$1.exe"
}
system_wine() {
  local program="$1"
  shift
  "$(system_loader)" "$(system_program "$program")" "$@"
}
