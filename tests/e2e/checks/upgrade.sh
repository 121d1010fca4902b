# A real upgrade from the release before one entry per kit: that program,
# built from this repository's history, installs the sample kit (2.0) into
# C:\Keil_v5 and makes its entry of the earlier form (one per kit and
# folder) with its kept copy. This program then installs 2.1 into C:\Keil_B,
# which folds that entry into the kit's one. The entry's QuietUninstallString,
# with /lang=en and /log=, takes both folders out (the earlier program's
# copy for its own folder, started without the arguments it refuses), exits
# 0, and leaves no entry; after a restart of the prefix no folder of ours is
# left under Program Files. Also: a Keil that lost TOOLS.INI is taken out and
# comes off the list. Then the release before kits after the program (2.2.0):
# its copy, kept with the kit in its resources, repairs its folder when this
# program's entry asks it to, and takes it out; and 2.3.0's copy takes out
# its folder, saying its own banner. Sourced by run.sh; $1 is the 64-bit exe.
source "$here/checks/registration.sh"

# The last commit before one entry per kit, and release 2.2.0, the last
# whose one-file kits and kept copies hold the kit in their resources.
earlier_commit=c3feaf3735a18e455af1021af7e6c238d42b0729
resources_commit=41da6f0e309e53df4b0ed7168b64e4ecf23a931d
# Release 2.3.0, the last before a kept copy started by a run keeps quiet
# about its banner.
quiet_commit=fbc897b74e05f8702a948752b3b34b73a95215ef

# Builds a release's 64-bit exe once (kept below build/ by its commit; the
# one before one entry per kit without an argument) and prints its path;
# nothing when the clone does not hold the commit.
earlier_release() {
  local commit="${1:-$earlier_commit}"
  local out="$top/build/earlier-$commit" source
  if [ ! -f "$out/LinkSetup.exe" ]; then
    git -C "$top" cat-file -e "$commit^{commit}" 2>/dev/null || return 0
    source="$scratch/earlier-source"
    rm -rf "$source" && mkdir -p "$source"
    git -C "$top" archive "$commit" | tar -x -C "$source" || return 1
    (cd "$source" && cmake --preset windows-x64 >/dev/null && cmake --build --preset windows-x64 --target LinkSetup) \
      >"$scratch/earlier-build.log" 2>&1 || { sed 's/^/      /' "$scratch/earlier-build.log" >&2; return 1; }
    mkdir -p "$out" && cp "$source/build/windows-x64/LinkSetup.exe" "$out/"
  fi
  printf '%s\n' "$out/LinkSetup.exe"
}

# An earlier release's exe installs 2.0 into C:\Keil_v5, this program 2.1
# into C:\Keil_B: one entry, the earlier copy kept for its folder. Says
# which failed (the release by its NAME) and returns non-zero then.
earlier_then_this() {  # EARLIER-EXE THIS-EXE NAME
  : >"$scratch/install.out"
  fresh_keils
  make_kit "$1" 2.0 && install_into 'C:\Keil_v5' && make_kit "$2" 2.1 && install_into 'C:\Keil_B' ||
    { echo "    $3 then this release: an install failed"; sed 's/^/      /' "$scratch/install.out"; return 1; }
}

# The entry's uninstall after earlier_then_this: both folders out, no entry.
both_out_after() {  # NAME
  run_quiet_uninstall "$(kit_entries)" ||
    { echo "    the uninstall after $1 exited $?"; sed 's/^/      /' "$scratch/uninstall.out"; return 1; }
  both_taken_out || { echo "    something of the kit is still in a Keil folder after $1's"; return 1; }
  [ -z "$(kit_entries)" ] || { echo "    entries left after $1's: $(kit_entries | tr '\n' ' ')"; return 1; }
}

check_main() {
  local exe="$1" failed=0 earlier preset=windows-x64
  earlier="$(earlier_release)" || { echo "    the earlier release did not build"; return 1; }
  if [ -z "$earlier" ]; then
    echo "    skipped: this clone does not hold commit $earlier_commit (a shallow clone?)"
    return 0
  fi
  : >"$scratch/install.out"
  fresh_keils
  make_kit "$earlier" 2.0 && install_into 'C:\Keil_v5' ||
    { echo "    the earlier release's install failed"; sed 's/^/      /' "$scratch/install.out"; failed=1; }
  local old key
  old="$(kit_entries)"
  [ "$(printf '%s\n' "$old" | grep -c .)" = 1 ] || { echo "    the earlier release made: $old"; failed=1; }
  [ -n "$(entry_value "$old" LinkSetupRoots)" ] && { echo "    the earlier release wrote a list"; failed=1; }

  make_kit "$exe" 2.1 && install_into 'C:\Keil_B' ||
    { echo "    the upgrade's install failed"; sed 's/^/      /' "$scratch/install.out"; failed=1; }
  key="$(kit_entries)"
  [ "$(printf '%s\n' "$key" | grep -c .)" = 1 ] && [ "$key" != "$old" ] ||
    { echo "    after the upgrade: $(printf '%s ' $key)"; failed=1; }
  [ "$(entry_value "$key" LinkSetupRoots)" = 'C:\Keil_v5|2.0\0C:\Keil_B|2.1' ] ||
    { echo "    the upgrade lists \"$(entry_value "$key" LinkSetupRoots)\""; failed=1; }
  [ -f "$drive_c/Program Files/LinkSetup/$key/2.0/LinkSetup.exe" ] || { echo "    the earlier copy is not 2.0's"; failed=1; }

  # The QuietUninstallString, with the run's language and log, from the
  # system folder as Windows runs it.
  local command exe_path rc
  command="$(entry_value "$key" QuietUninstallString)"
  exe_path="$(printf '%s' "$command" | sed -n 's/^"\([^"]*\)" \/uninstall \/S$/\1/p')"
  rm -rf "$drive_c/logs" && mkdir -p "$drive_c/logs"
  (cd "$drive_c/windows/system32" &&
     wine64_exe "$exe_path" /uninstall /S /lang=en '/log=C:\logs\upgrade.log' </dev/null >"$scratch/uninstall.out" 2>&1)
  rc=$?
  [ "$rc" = 0 ] || { echo "    the uninstall exited $rc"; sed 's/^/      /' "$scratch/uninstall.out"; failed=1; }
  [ -z "$(kit_entries)" ] || { echo "    entries left: $(kit_entries | tr '\n' ' ')"; failed=1; }
  both_taken_out || { echo "    something of the kit is still in a Keil folder"; failed=1; }
  grep -q 'exit code 0' "$drive_c/logs/upgrade.log" 2>/dev/null ||
    { echo "    the log does not end the run:"; sed 's/^/      /' "$drive_c/logs/upgrade.log"; failed=1; }
  wine_exe wineboot -r >/dev/null 2>&1
  if [ -e "$drive_c/Program Files/LinkSetup" ]; then
    echo "    after a restart: $(cd "$drive_c/Program Files" && find LinkSetup | tr '\n' ' ')"; failed=1
  fi

  # A Keil that lost its TOOLS.INI (what Keil's uninstaller leaves when our
  # files are in C51\BIN): its uninstall completes, and the entry goes.
  fresh_keils
  make_kit "$exe" 2.1 && install_into 'C:\Keil_v5' || { echo "    the install failed"; failed=1; }
  key="$(kit_entries)"
  rm -f "$drive_c/Keil_v5/TOOLS.INI"
  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe /S /uninstall </dev/null >"$scratch/uninstall.out" 2>&1); rc=$?
  [ "$rc" = 0 ] || { echo "    without TOOLS.INI the uninstall exited $rc"; sed 's/^/      /' "$scratch/uninstall.out"; failed=1; }
  [ -z "$(kit_entries)" ] || { echo "    without TOOLS.INI the entry stays"; failed=1; }
  [ -e "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" ] && { echo "    without TOOLS.INI the driver stays"; failed=1; }

  [ "$failed" = 0 ] && echo "    the earlier release's entry folded in and taken out with both folders, exit 0, nothing left after a restart; a Keil without TOOLS.INI taken out"

  # 2.2.0 installs 2.0 into C:\Keil_v5, this program 2.1 into C:\Keil_B;
  # C:\Keil_v5 loses its driver file. The entry's repair starts 2.2.0's
  # kept copy for its folder, which reads its kit from its resources.
  local resources
  resources="$(earlier_release "$resources_commit")" || { echo "    release 2.2.0 did not build"; return 1; }
  if [ -n "$resources" ]; then
    earlier_then_this "$resources" "$exe" 2.2.0 || failed=1
    key="$(kit_entries)"
    rm -f "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL"
    command="$(entry_value "$key" ModifyPath)"
    exe_path="$(printf '%s' "$command" | sed -n 's/^"\([^"]*\)" \/repair$/\1/p')"
    (cd "$drive_c/windows/system32" && wine64_exe "$exe_path" /repair /S </dev/null >"$scratch/repair.out" 2>&1); rc=$?
    [ "$rc" = 0 ] || { echo "    the repair exited $rc"; sed 's/^/      /' "$scratch/repair.out"; failed=1; }
    cmp -s "$top/kit/sample/DLL/ZANTOR51.DLL" "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" ||
      { echo "    2.2.0's kept copy did not put its driver file back"; sed 's/^/      /' "$scratch/repair.out"; failed=1; }
    both_out_after 2.2.0 || failed=1
    [ "$failed" = 0 ] && echo "    2.2.0's kept copy, its kit in its resources, repaired and took out its folder for this release's entry"
  else
    echo "    2.2.0 skipped: this clone does not hold commit $resources_commit"
  fi

  # 2.3.0 installs 2.0 into C:\Keil_v5, this program 2.1 into C:\Keil_B; the
  # entry's uninstall starts 2.3.0's copy for its folder, which knows
  # nothing of keeping quiet and says its banner too: both folders out,
  # exit 0, the entry gone.
  local quiet
  quiet="$(earlier_release "$quiet_commit")" || { echo "    release 2.3.0 did not build"; return 1; }
  if [ -n "$quiet" ]; then
    earlier_then_this "$quiet" "$exe" 2.3.0 || failed=1
    both_out_after 2.3.0 || failed=1
    [ "$(tr -d '\r' <"$scratch/uninstall.out" | grep -c 'driver setup$')" = 2 ] ||
      { echo "    2.3.0's copy did not say its own banner:"; sed 's/^/      /' "$scratch/uninstall.out"; failed=1; }
    [ "$failed" = 0 ] && echo "    2.3.0's kept copy took out its folder for this release's entry, with its own banner"
  else
    echo "    2.3.0 skipped: this clone does not hold commit $quiet_commit"
  fi
  local left
  for left in $(kit_entries); do wine64_exe reg delete "$registration_key\\$left" /f >/dev/null 2>&1; done
  unregister "$top/kit/sample/registry.reg"
  rm -rf "$drive_c/kit" "$drive_c/Keil_v5" "$drive_c/Keil_B" "$drive_c/Program Files/LinkSetup" "$drive_c/logs"
  return $failed
}
