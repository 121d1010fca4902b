# A folder kit in a folder of about 300 characters, longer than Windows lets
# a working directory be: the command interpreter could not start there, so
# the program writes the driver files itself (the lines of a one-file kit),
# and /check says so. The files and the entry land, the run exits 0, and the
# log of the run is whole. Sourced by run.sh; $1 is the 64-bit exe.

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
  grep -q "the kit's folder is too long to run the copy command in" "$scratch/long-check.out" ||
    { echo "    /check does not say so:"; sed 's/^/      /' "$scratch/long-check.out"; failed=1; }

  (cd "$long" && wine64_exe LinkSetup.exe /S /lang=en '/log=run.log' </dev/null >"$scratch/long.out" 2>&1); rc=$?
  [ "$rc" = 0 ] || { echo "    the install exited $rc"; sed 's/^/      /' "$scratch/long.out"; failed=1; }
  grep -q '^Copying driver file: C:\\Keil_v5\\C51\\BIN\\ZANTOR51.DLL' "$scratch/long.out" ||
    { echo "    the files were not written by the program:"; sed 's/^/      /' "$scratch/long.out"; failed=1; }
  grep -q '^copy ' "$scratch/long.out" && { echo "    a copy command ran"; failed=1; }
  cmp -s "$top/kit/sample/DLL/ZANTOR51.DLL" "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" &&
    cmp -s "$top/kit/sample/DLL/ZANTOR51.CHM" "$drive_c/Keil_v5/C51/BIN/ZANTOR51.CHM" ||
    { echo "    the driver files did not land"; failed=1; }
  grep -q '#ZANTOR51' "$drive_c/Keil_v5/TOOLS.INI" || { echo "    no entry in TOOLS.INI"; failed=1; }
  tail -n 1 "$long/run.log" 2>/dev/null | grep -q 'exit code 0' ||
    { echo "    the log is not whole:"; sed 's/^/      /' "$long/run.log"; failed=1; }

  [ "$failed" = 0 ] && echo "    installed from it, the files written by the program; /check says so"
  unregister "$top/kit/sample/registry.reg"
  rm -rf "$drive_c/kkk"* "$drive_c/Keil_v5"
  return $failed
}
