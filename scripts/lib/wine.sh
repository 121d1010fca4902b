# Every Wine call of our scripts goes through here. Source it, then call
# wine_init once per run.
#
# Some of our machines run a kernel that refuses 32-bit (i386) programs. There
# Debian's `wine`, `wineboot` and `winepath` fail too, as they prefer the 32-bit
# loader whenever wine32 is installed; the 64-bit loader, called directly with
# WINELOADER pointing at it, still runs 64-bit programs. wine_init finds out
# which kind of machine this is by running the 32-bit loader once.
#
#   LINKSETUP_WINE32=0   act as if the 32-bit loader could not run (to test that path)
#   LINKSETUP_WINE32=1   trust that it runs, without the probe
#
# After wine_init:
#   WINE32            1 when 32-bit programs run here, else 0
#   WINE32_REASON     why not, when WINE32 is 0
#   WINE_LOADER       the loader that wine_exe calls
#   WINE_LOADER64     the 64-bit loader; start it directly for a 64-bit program in
#                     the background whose process id is to be the program's
#   wine_exe ARGS     runs one of Wine's own programs (wineboot, uninstaller), or a
#                     program of either bitness where no bitness is meant
#   wine64_exe ARGS   runs a 64-bit program with the 64-bit loader, on either kind of
#                     machine, so that no Wine launcher stands between the caller and
#                     the program (the 32-bit loader hands a 64-bit program to `start`,
#                     which cannot open a long working directory): the 64-bit exe,
#                     the stand-in, the registry tools (a key path then names the
#                     view that the 64-bit LinkSetup reads)
#   wine_preset PRESET ARGS
#                     runs the exe of a preset as that preset's Windows does:
#                     windows-x64 with the 64-bit loader, windows-x86 with the 32-bit
#                     one (fails where WINE32 is 0)
#   wine_kind         one line: which kind of machine this is and which loader runs what
#   wine_boot         creates the prefix named by WINEPREFIX, with both uninstall
#                     roots of a 64-bit Windows
#   wine_kill         stops the prefix's wineserver
#   win_path PATH     the Windows name (Z:\...) of a Linux path, without starting Wine

wine_loader32=/usr/lib/wine/wine
wine_loader64=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver

wine_init() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  case "${LINKSETUP_WINE32:-}" in
    0) WINE32=0; WINE32_REASON="LINKSETUP_WINE32=0" ;;
    1) WINE32=1; WINE32_REASON="" ;;
    *)
      local said
      if [ ! -x "$wine_loader32" ]; then
        WINE32=0; WINE32_REASON="no 32-bit Wine loader ($wine_loader32) is installed"
      elif said="$("$wine_loader32" --version 2>&1)"; then
        WINE32=1; WINE32_REASON=""
      else
        WINE32=0; WINE32_REASON="32-bit programs do not run here ($wine_loader32: ${said##*: })"
      fi
      ;;
  esac
  WINE_LOADER="$wine_loader32"
  if [ "$WINE32" = 0 ]; then
    WINE_LOADER="$wine_loader64"
    export WINELOADER="$wine_loader64"
  fi
  WINE_LOADER64="$wine_loader64"
  export WINE32 WINE32_REASON WINE_LOADER WINE_LOADER64
}

wine_exe() { "$WINE_LOADER" "$@"; }

wine64_exe() { "$wine_loader64" "$@"; }

wine_preset() {
  local preset="$1"
  shift
  case "$preset" in
    windows-x64) "$wine_loader64" "$@" ;;
    windows-x86)
      if [ "$WINE32" = 1 ]; then "$wine_loader32" "$@"; else
        echo "wine_preset: the 32-bit exe cannot run here: $WINE32_REASON" >&2; return 126
      fi ;;
    *) echo "wine_preset: no preset $preset" >&2; return 2 ;;
  esac
}

wine_kind() {
  if [ "$WINE32" = 1 ]; then
    echo "this machine runs 32-bit programs: the 32-bit exe under $wine_loader32, the 64-bit one under $wine_loader64"
  else
    echo "this machine runs no 32-bit programs ($WINE32_REASON): the 64-bit exe alone, under $wine_loader64"
  fi
}

wine_boot() {
  wine_exe wineboot -i >/dev/null 2>&1 || return
  # Every 64-bit Windows has both uninstall roots. A prefix made where the
  # 32-bit loader cannot run lacks the 32-bit view's one, and LinkSetup would
  # say "error" for it.
  local root
  for root in 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall' \
              'HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'; do
    wine64_exe reg add "$root" /f >/dev/null 2>&1 || return
  done
}

wine_kill() { "$wine_server" -k >/dev/null 2>&1 || true; }

win_path() {
  local path
  path="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  printf 'Z:%s' "${path//\//\\}"
}
