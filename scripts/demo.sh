#!/usr/bin/env bash
# Runs the sample kit under Wine, the way a user double-clicks LinkSetup.exe
# on Windows: a throwaway Wine prefix gets a sample Keil installation
# (registry entry, TOOLS.INI, C51\BIN), the 32-bit LinkSetup.exe runs the
# kit's install script, and the script shows what changed.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh"
cmake --preset windows-x86 >/dev/null
cmake --build --preset windows-x86 >/dev/null

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX
WINEPREFIX="$(mktemp -d /tmp/linksetup-demo-XXXXXX)"
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$WINEPREFIX"' EXIT

echo "== Creating a Wine prefix with a sample Keil installation at C:\\Keil_v5"
wineboot -i >/dev/null 2>&1
drive_c="$WINEPREFIX/drive_c"
wine64=/usr/lib/wine/wine64  # a 64-bit regedit writes the key paths as they stand
cp -r "$top/kit/sample/Keil_v5" "$drive_c/"
cp "$drive_c/Keil_v5/TOOLS.INI" "$WINEPREFIX/TOOLS.INI.before"
"$wine64" regedit /S "$(winepath -w "$top/kit/sample/registry.reg")" >/dev/null 2>&1

kit="$drive_c/LinkSetupKit"
mkdir -p "$kit/DLL"
cp "$top/build/windows-x86/LinkSetup.exe" "$kit/"
cp -r "$top/kit/CFG" "$kit/"
cp "$top/kit/sample/DLL/"* "$kit/DLL/"

echo "== Running C:\\LinkSetupKit\\LinkSetup.exe"
(cd "$kit" && wine LinkSetup.exe </dev/null >"$WINEPREFIX/transcript" 2>&1) || true

echo "== Console transcript (Chinese messages are code page 936, shown here as UTF-8)"
while IFS= read -r line || [ -n "$line" ]; do
  line="${line%$'\r'}"
  if ! printf '%s' "$line" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
    line="$(printf '%s' "$line" | iconv -f GBK -t UTF-8 2>/dev/null || printf '%s' "$line")"
  fi
  printf '   | %s\n' "$line"
done < "$WINEPREFIX/transcript"
echo

echo "== Driver files now in C:\\Keil_v5\\C51\\BIN"
ls -l "$drive_c/Keil_v5/C51/BIN" | sed 1d | sed 's/^/   /'
echo
echo "== Changes to C:\\Keil_v5\\TOOLS.INI (line ends are CR LF before and after)"
diff -u --label "TOOLS.INI before" --label "TOOLS.INI after" \
  <(tr -d '\r' < "$WINEPREFIX/TOOLS.INI.before") <(tr -d '\r' < "$drive_c/Keil_v5/TOOLS.INI") || true
