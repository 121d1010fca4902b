# A folder kit in a folder of about 300 characters, longer than Windows lets
# a working directory be: it installs as any folder kit does, its copy shown
# as the copy line, and /check shows the copy as for any other folder. The
# files and the entry land, the run exits 0, and the log of the run is whole.
# Sourced by run.sh; $1 is the 64-bit exe.

check_main() {
  local exe="$1" failed=0 long="$drive_c" part rc
  for part in "$(printf 'k%.0s' $(seq 100))" "$(printf 'i%.0s' $(seq 100))" "$(printf 't%.0s' $(seq 90))"; do
    long="$long/$part"
  done
  local windows="C:${long#"$drive_c"}"
  windows="${windows//\//\\}"
  rm -rf "$drive_c/kkk"* "$drive_c/Keil_v5"
  mkdir -p "$long/DLL" && cp -r "$top/kit/CFG" "$long/" && cp "$top/kit/sample/DLL/"* "$long/DLL/" && cp "$exe" "$long/LinkSetup.exe"
  cp -r "$top/kit/sample/Keil_v5" "$drive_c/"
  wine64_exe regedit /S "$(win_path "$top/kit/sample/registry.reg")" >/dev/null 2>&1
  echo "    the kit's folder: ${#windows} characters"

  (cd "$long" && wine64_exe LinkSetup.exe /check /lang=en </dev/null >"$scratch/long-check.out" 2>&1)
  grep -q '^would copy into C:\\Keil_v5\\C51\\BIN:' "$scratch/long-check.out" ||
    { echo "    /check does not show the copy:"; sed 's/^/      /' "$scratch/long-check.out"; failed=1; }
  grep -q "the kit's folder is too long" "$scratch/long-check.out" &&
    { echo "    /check says the folder is too long:"; sed 's/^/      /' "$scratch/long-check.out"; failed=1; }

  (cd "$long" && wine64_exe LinkSetup.exe /S /lang=en '/log=run.log' </dev/null >"$scratch/long.out" 2>&1); rc=$?
  [ "$rc" = 0 ] || { echo "    the install exited $rc"; sed 's/^/      /' "$scratch/long.out"; failed=1; }
  grep -q '^copy \.\\DLL\\\* "C:\\Keil_v5\\C51\\BIN"'$'\r''$' "$scratch/long.out" ||
    { echo "    no copy line:"; sed 's/^/      /' "$scratch/long.out"; failed=1; }
  grep -q '^Copying driver file:' "$scratch/long.out" && { echo "    the files were said one by one"; failed=1; }
  cmp -s "$top/kit/sample/DLL/ZANTOR51.DLL" "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" &&
    cmp -s "$top/kit/sample/DLL/ZANTOR51.CHM" "$drive_c/Keil_v5/C51/BIN/ZANTOR51.CHM" ||
    { echo "    the driver files did not land"; failed=1; }
  grep -q '#ZANTOR51' "$drive_c/Keil_v5/TOOLS.INI" || { echo "    no entry in TOOLS.INI"; failed=1; }
  tail -n 1 "$long/run.log" 2>/dev/null | grep -q 'exit code 0' ||
    { echo "    the log is not whole:"; sed 's/^/      /' "$long/run.log"; failed=1; }

  [ "$failed" = 0 ] && echo "    installed from it as from any folder kit, the copy line shown; /check shows the copy"
  unregister "$top/kit/sample/registry.reg"
  rm -rf "$drive_c/kkk"* "$drive_c/Keil_v5"
  return $failed
}
