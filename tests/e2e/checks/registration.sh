# A named kit is installed like a program: one uninstall entry per kit,
# which lists every Keil folder it is in. The sample kit with a kit section,
# installed with /keil= into two Keil folders, has one key, both folders in
# LinkSetupRoots and one line in Wine's uninstaller; its
# QuietUninstallString, run as Windows would (from the system folder),
# takes both out and the entry with them, and marks the kept copy, the
# running program, for deletion at the next restart. Version 2.1 in one
# folder and 1.0 in the other: the uninstall has the 2.1 copy take out its
# own folder. An entry of the earlier form (one per kit and folder) is
# folded in by a reinstall. With the kit's folder deleted, TOOLS.INI reset
# and the DLL deleted in one folder, the entry's ModifyPath, run from the
# system folder, puts both back. Sourced by run.sh, which provides the prefix and
# its helpers (runnable_presets among them). (The cases' own runs prove that a kit
# without the section registers nothing: run.sh compares the uninstall keys
# before and after each.)

registration_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'

# The entries' keys, one a line.
kit_entries() {
  wine64_exe reg query "$registration_key" 2>/dev/null | tr -d '\r' | grep -o 'LinkSetup_[0-9a-f]*$'
}

# A value of the entry, as reg query shows it.
entry_value() {
  wine64_exe reg query "$registration_key\\$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# A kit folder C:\kit with the sample kit, its kit section at VERSION, and
# the exe.
make_kit() {
  local exe="$1" version="$2" work="$drive_c/kit"
  rm -rf "$work" && mkdir -p "$work/CFG" "$work/DLL"
  { printf '[KIT_BEGIN]\r\nName=Zantor 8051 Debug Adapter\r\nPublisher=Zantor\r\nVersion=%s\r\n[KIT_END]\r\n' "$version"
    cat "$top/kit/CFG/Link_Info.ini"; } > "$work/CFG/Link_Info.ini"
  cp "$top/kit/sample/DLL/"* "$work/DLL/"
  cp "$exe" "$work/LinkSetup.exe"
}

# Two fresh sample Keil installations, C:\Keil_v5 and C:\Keil_B.
fresh_keils() {
  rm -rf "$drive_c/Keil_v5" "$drive_c/Keil_B" "$drive_c/Program Files/LinkSetup"
  cp -r "$top/kit/sample/Keil_v5" "$drive_c/" && cp -r "$top/kit/sample/Keil_v5" "$drive_c/Keil_B"
  wine64_exe regedit /S "$(win_path "$top/kit/sample/registry.reg")" >/dev/null 2>&1
}

# Installs the kit in C:\kit into the Keil folder named, with the exe of
# check_main's $preset.
install_into() {
  (cd "$drive_c/kit" && wine_preset "$preset" LinkSetup.exe /S "/keil=$1" </dev/null >>"$scratch/install.out" 2>&1)
}

# Runs the entry's QuietUninstallString from the system folder, as Windows
# does (its program is a copy of check_main's $preset exe).
run_quiet_uninstall() {
  local command exe_path
  command="$(entry_value "$1" QuietUninstallString)"
  exe_path="$(printf '%s' "$command" | sed -n 's/^"\([^"]*\)" \/uninstall \/S$/\1/p')"
  [ -n "$exe_path" ] || { echo "QuietUninstallString: $command"; return 1; }
  (cd "$drive_c/windows/system32" && wine_preset "$preset" "$exe_path" /uninstall /S </dev/null >"$scratch/uninstall.out" 2>&1)
}

# Whether neither Keil folder holds anything of the kit.
both_taken_out() {
  local keil
  for keil in Keil_v5 Keil_B; do
    grep -q '#ZANTOR51' "$drive_c/$keil/TOOLS.INI" && return 1
    [ -e "$drive_c/$keil/C51/BIN/ZANTOR51.DLL" ] && return 1
  done
  return 0
}

check_main() {
  local failed=0 preset exe
  local pending_key='HKLM\System\CurrentControlSet\Control\Session Manager'
  for preset in $(runnable_presets); do
    exe="$top/build/$preset/LinkSetup.exe"
    : >"$scratch/install.out"
    fresh_keils
    make_kit "$exe" 2.1
    install_into 'C:\Keil_v5' && install_into 'C:\Keil_B\' ||
      { echo "    $preset: an install failed"; sed 's/^/      /' "$scratch/install.out"; failed=1; }
    local key
    key="$(kit_entries)"
    if [ "$(printf '%s\n' "$key" | grep -c .)" != 1 ]; then
      echo "    $preset: not one uninstall entry: $key"; sed 's/^/      /' "$scratch/install.out"; failed=1; continue
    fi
    local kept="C:\\Program Files\\LinkSetup\\$key\\2.1\\LinkSetup.exe" name value
    for name in DisplayName DisplayVersion Publisher LinkSetupKit UninstallString QuietUninstallString ModifyPath NoModify NoRepair LinkSetupRoots; do
      case "$name" in
        DisplayName|LinkSetupKit) value="Zantor 8051 Debug Adapter" ;;
        DisplayVersion) value="2.1" ;;
        Publisher) value="Zantor" ;;
        UninstallString) value="\"$kept\" /uninstall" ;;
        QuietUninstallString) value="\"$kept\" /uninstall /S" ;;
        ModifyPath) value="\"$kept\" /repair" ;;
        NoModify|NoRepair) value="0x0" ;;
        LinkSetupRoots) value='C:\Keil_v5|2.1\0C:\Keil_B|2.1' ;;
      esac
      [ "$(entry_value "$key" "$name")" = "$value" ] ||
        { echo "    $preset: $name is \"$(entry_value "$key" "$name")\", not \"$value\""; failed=1; }
    done
    [ -f "$drive_c/Program Files/LinkSetup/$key/2.1/LinkSetup.exe" ] || { echo "    $preset: no kept copy"; failed=1; }
    # The kept copy as another reader sees it: the running program, then
    # the kit it installed.
    /usr/bin/python3 "$top/tests/e2e/helper/read_kit.py" "$drive_c/Program Files/LinkSetup/$key/2.1/LinkSetup.exe" \
      "$exe" "$drive_c/kit" || { echo "    $preset: the kept copy does not read back as the kit"; failed=1; }
    [ "$(wine64_exe uninstaller --list 2>/dev/null | grep -c 'Zantor 8051 Debug Adapter')" = 1 ] ||
      { echo "    $preset: not one line in the uninstaller:"; wine64_exe uninstaller --list 2>&1 | sed 's/^/      /'; failed=1; }

    # Keil reinstalled over itself and a cleanup, the kit long gone: Windows
    # runs the ModifyPath (Repair), and the line and the DLL are back.
    rm -rf "$drive_c/kit"
    cp "$top/kit/sample/Keil_v5/TOOLS.INI" "$drive_c/Keil_v5/TOOLS.INI"
    rm -f "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL"
    local modify rc exe_path
    modify="$(entry_value "$key" ModifyPath)"
    exe_path="$(printf '%s' "$modify" | sed -n 's/^"\([^"]*\)" \/repair$/\1/p')"
    (cd "$drive_c/windows/system32" && wine_preset "$preset" "$exe_path" /repair </dev/null >"$scratch/repair.out" 2>&1); rc=$?
    [ "$rc" = 0 ] && grep -q '#ZANTOR51' "$drive_c/Keil_v5/TOOLS.INI" &&
      cmp -s "$top/kit/sample/DLL/ZANTOR51.DLL" "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" ||
      { echo "    $preset: the ModifyPath \"$modify\" (exit $rc) did not repair C:\\Keil_v5:"
        iconv -f GBK -t UTF-8 -c "$scratch/repair.out" | sed 's/^/      /'; failed=1; }
    [ "$(entry_value "$key" LinkSetupRoots)" = 'C:\Keil_v5|2.1\0C:\Keil_B|2.1' ] ||
      { echo "    $preset: the repair changed the list: $(entry_value "$key" LinkSetupRoots)"; failed=1; }

    # Windows runs the QuietUninstallString: both folders, then the entry.
    run_quiet_uninstall "$key" ||
      { echo "    $preset: the QuietUninstallString exited $?"; sed 's/^/      /' "$scratch/uninstall.out"; failed=1; }
    [ -z "$(kit_entries)" ] || { echo "    $preset: the entry is still there"; failed=1; }
    both_taken_out || { echo "    $preset: something of the kit is still in a Keil folder"; failed=1; }
    [ -e "$drive_c/Program Files/LinkSetup/$key/2.1/LinkSetup.exe" ] && { echo "    $preset: the kept copy kept its name"; failed=1; }
    wine64_exe reg query "$pending_key" /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' |
      grep -q "LinkSetup\\\\$key\\\\2.1\\\\[0-9a-f]*\\.remove" ||
      { echo "    $preset: the kept copy is not marked for deletion at the next restart"; failed=1; }
    wine64_exe reg delete "$pending_key" /v PendingFileRenameOperations /f >/dev/null 2>&1

    # 2.1 in one folder, 1.0 in the other; the uninstall of 1.0 starts the 2.1 copy.
    fresh_keils
    make_kit "$exe" 2.1 && install_into 'C:\Keil_v5'
    make_kit "$exe" 1.0 && install_into 'C:\Keil_B'
    [ "$(entry_value "$key" LinkSetupRoots)" = 'C:\Keil_v5|2.1\0C:\Keil_B|1.0' ] ||
      { echo "    $preset: two versions listed as \"$(entry_value "$key" LinkSetupRoots)\""; failed=1; }
    run_quiet_uninstall "$key" ||
      { echo "    $preset: the uninstall of two versions exited $?"; sed 's/^/      /' "$scratch/uninstall.out"; failed=1; }
    # The copy it started is of this release: it says no banner of its own.
    [ "$(tr -d '\r' <"$scratch/uninstall.out" | grep -c 'driver setup$')" = 1 ] ||
      { echo "    $preset: the uninstall of two versions did not say the banner once:"
        sed 's/^/      /' "$scratch/uninstall.out"; failed=1; }
    [ -z "$(kit_entries)" ] || { echo "    $preset: the entry of two versions is still there"; failed=1; }
    both_taken_out || { echo "    $preset: two versions: something of the kit is still in a Keil folder"; failed=1; }
    wine64_exe reg delete "$pending_key" /v PendingFileRenameOperations /f >/dev/null 2>&1

    # An entry of the earlier form for C:\Keil_v5 is folded in by an install into C:\Keil_B.
    fresh_keils
    local old
    old="LinkSetup_$(printf '%s' 'Zantor 8051 Debug Adapter|c:\keil_v5' | sha256sum | cut -c1-16)"
    mkdir -p "$drive_c/Program Files/LinkSetup/$old" && cp "$exe" "$drive_c/Program Files/LinkSetup/$old/LinkSetup.exe"
    wine64_exe reg add "$registration_key\\$old" /v LinkSetupKit /d 'Zantor 8051 Debug Adapter' /f >/dev/null 2>&1
    wine64_exe reg add "$registration_key\\$old" /v Publisher /d Zantor /f >/dev/null 2>&1
    wine64_exe reg add "$registration_key\\$old" /v DisplayVersion /d 2.0 /f >/dev/null 2>&1
    wine64_exe reg add "$registration_key\\$old" /v UninstallString \
      /d "\"C:\\Program Files\\LinkSetup\\$old\\LinkSetup.exe\" /uninstall \"/keil=C:\\Keil_v5\"" /f >/dev/null 2>&1
    make_kit "$exe" 2.1 && install_into 'C:\Keil_B'
    [ "$(kit_entries)" = "$key" ] || { echo "    $preset: after the fold: $(kit_entries | tr '\n' ' ')"; failed=1; }
    [ "$(entry_value "$key" LinkSetupRoots)" = 'C:\Keil_v5|2.0\0C:\Keil_B|2.1' ] ||
      { echo "    $preset: folded in as \"$(entry_value "$key" LinkSetupRoots)\""; failed=1; }
    [ -f "$drive_c/Program Files/LinkSetup/$key/2.0/LinkSetup.exe" ] || { echo "    $preset: the earlier copy is not 2.0's"; failed=1; }
    [ -e "$drive_c/Program Files/LinkSetup/$old" ] && { echo "    $preset: the earlier copy's folder stays"; failed=1; }
    local left
    for left in $(kit_entries); do wine64_exe reg delete "$registration_key\\$left" /f >/dev/null 2>&1; done
    [ "$failed" = 0 ] && echo "    $preset: one entry for two folders and two versions, repaired by its ModifyPath, taken out by its QuietUninstallString; an earlier entry folded in"
  done
  unregister "$top/kit/sample/registry.reg"
  rm -rf "$drive_c/kit" "$drive_c/Keil_v5" "$drive_c/Keil_B" "$drive_c/Program Files/LinkSetup"
  return $failed
}
