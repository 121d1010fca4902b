#!/usr/bin/env bash
# Runs the sample kit under Wine, the way a user double-clicks LinkSetup.exe
# on Windows: a throwaway Wine prefix gets a sample Keil installation
# (registry entry, TOOLS.INI, C51\BIN), LinkSetup.exe runs the kit's install
# script, and the script shows what changed. It fails, saying why, when the
# driver files did not reach C51\BIN or TOOLS.INI lacks the new entry.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$top/scripts/lib/wine.sh"
"$top/scripts/setup.sh"
wine_init
if [ "$WINE32" = 1 ]; then
  preset=windows-x86
else
  preset=windows-x64
  echo "== Running the 64-bit LinkSetup.exe, as the 32-bit one cannot run here: $WINE32_REASON"
fi
cmake --preset "$preset" -S "$top" >/dev/null
cmake --build --preset "$preset" >/dev/null

export WINEPREFIX
WINEPREFIX="$(mktemp -d /tmp/linksetup-demo-XXXXXX)"
trap 'wine_kill; rm -rf "$WINEPREFIX"' EXIT

echo "== Creating a Wine prefix with a sample Keil installation at C:\\Keil_v5"
wine_boot || { echo "demo: FAILED: Wine could not create its prefix" >&2; exit 1; }
drive_c="$WINEPREFIX/drive_c"
cp -r "$top/kit/sample/Keil_v5" "$drive_c/"
cp "$drive_c/Keil_v5/TOOLS.INI" "$WINEPREFIX/TOOLS.INI.before"
# A 64-bit regedit writes the key paths as they stand.
wine64_exe regedit /S "$(win_path "$top/kit/sample/registry.reg")" >/dev/null 2>&1

kit="$drive_c/LinkSetupKit"
mkdir -p "$kit/DLL"
cp "$top/build/$preset/LinkSetup.exe" "$kit/"
cp -r "$top/kit/CFG" "$kit/"
cp "$top/kit/sample/DLL/"* "$kit/DLL/"

echo "== Running C:\\LinkSetupKit\\LinkSetup.exe ($preset)"
rc=0
(cd "$kit" && wine_preset "$preset" LinkSetup.exe </dev/null >"$WINEPREFIX/transcript" 2>&1) || rc=$?

echo "== Console transcript (Chinese messages are code page 936, shown here as UTF-8)"
while IFS= read -r line || [ -n "$line" ]; do
  line="${line%$'\r'}"
  if ! printf '%s' "$line" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
    line="$(printf '%s' "$line" | iconv -f GBK -t UTF-8 2>/dev/null || printf '%s' "$line")"
  fi
  printf '   | %s\n' "$line"
done < "$WINEPREFIX/transcript"
echo "   (exit code $rc)"
echo

bin="$drive_c/Keil_v5/C51/BIN"
echo "== Files now in C:\\Keil_v5\\C51\\BIN"
if [ -d "$bin" ]; then ls -l "$bin" | sed 1d | sed 's/^/   /'; else echo "   (there is no such folder)"; fi
echo
echo "== Changes to C:\\Keil_v5\\TOOLS.INI (line ends are CR LF before and after)"
diff -u --label "TOOLS.INI before" --label "TOOLS.INI after" \
  <(tr -d '\r' < "$WINEPREFIX/TOOLS.INI.before") <(tr -d '\r' < "$drive_c/Keil_v5/TOOLS.INI") || true
echo

# The demo's own outcome: every driver file in place, the entry in TOOLS.INI.
problems=()
[ "$rc" -eq 0 ] || problems+=("LinkSetup.exe exited with $rc")
for file in "$top/kit/sample/DLL/"*; do
  cmp -s "$file" "$bin/$(basename "$file")" || problems+=("$(basename "$file") is not in C:\\Keil_v5\\C51\\BIN")
done
entry="$(tr -d '\r' < "$top/kit/CFG/Link_Info.ini" | sed -n '/\[LINK_BEGIN\]/,/\[LINK_END\]/p' | grep '^TDRV' | head -n 1)"
tr -d '\r' < "$drive_c/Keil_v5/TOOLS.INI" | grep -qxF "$entry" || problems+=("TOOLS.INI lacks the entry: $entry")
if [ ${#problems[@]} -gt 0 ]; then
  printf 'demo: FAILED: %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "demo: ok: the driver files are in C:\\Keil_v5\\C51\\BIN and TOOLS.INI holds the new entry"
