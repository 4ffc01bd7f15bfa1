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
#   system_wine <program> [arguments...]
#   system_loader: the loader that system_wine runs them with, for timeout and its kind
system_loader() {
  if [[ "${QUILLFORGE_ARCH:-x86}" == x64 ]]; then echo /usr/lib/wine/wine64; else echo wine; fi
}
system_wine() {
  "$(system_loader)" "$@"
}
