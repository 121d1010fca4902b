# A folder kit started by its full path from another working directory (a
# shortcut whose "Start in" is C:\windows\system32): the kit beside the
# program serves, the copy line reads as from the kit's folder, the driver
# lands, and nothing is left in the working directory or beside the kit.
# Both exes where the machine runs them. Sourced by run.sh, which provides
# the prefix and its helpers (runnable_presets among them).

check_main() {
  local failed=0 preset exe
  local system32="$drive_c/windows/system32"
  for preset in $(runnable_presets); do
    exe="$top/build/$preset/LinkSetup.exe"
    rm -rf "$drive_c/Keil_v5" "$drive_c/beside" && cp -r "$top/kit/sample/Keil_v5" "$drive_c/"
    wine64_exe regedit /S "$(win_path "$top/kit/sample/registry.reg")" >/dev/null 2>&1
    mkdir -p "$drive_c/beside/DLL" && cp -r "$top/kit/CFG" "$drive_c/beside/" && cp "$top/kit/sample/DLL/"* "$drive_c/beside/DLL/"
    cp "$exe" "$drive_c/beside/LinkSetup.exe"
    local before
    before="$(ls -A "$system32" | sort)"
    (cd "$system32" && wine_preset "$preset" 'C:\beside\LinkSetup.exe' /S </dev/null >"$scratch/beside.out" 2>&1) ||
      { echo "    $preset: exited $?"; sed 's/^/      /' "$scratch/beside.out"; failed=1; }
    grep -qF 'copy .\DLL\* "C:\Keil_v5\C51\BIN"' "$scratch/beside.out" ||
      { echo "    $preset: no copy line as from the kit's folder:"; sed 's/^/      /' "$scratch/beside.out"; failed=1; }
    cmp -s "$top/kit/sample/DLL/ZANTOR51.DLL" "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" ||
      { echo "    $preset: the driver file did not land"; failed=1; }
    grep -q '#ZANTOR51' "$drive_c/Keil_v5/TOOLS.INI" || { echo "    $preset: no entry in TOOLS.INI"; failed=1; }
    [ "$(ls -A "$system32" | sort)" = "$before" ] || { echo "    $preset: the working directory changed"; failed=1; }
    [ "$(ls -A "$drive_c/beside" | sort | tr '\n' ' ')" = "CFG DLL LinkSetup.exe " ] ||
      { echo "    $preset: beside the kit: $(ls -A "$drive_c/beside")"; failed=1; }
    [ "$failed" = 0 ] && echo "    $preset: the kit beside C:\\beside\\LinkSetup.exe installed, started from system32"
  done
  unregister "$top/kit/sample/registry.reg"
  rm -rf "$drive_c/Keil_v5" "$drive_c/beside"
  return $failed
}
