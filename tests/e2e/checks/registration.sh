# A named kit is installed like a program: the sample kit with a kit section
# registers one uninstall entry with its values and keeps a copy of itself
# in Program Files; running its QuietUninstallString as Windows would (from
# the system folder) takes out the lines, the files and the entry, and marks
# the kept copy, the running program, for deletion at the next restart;
# /uninstall run from the kit folder deletes the kept copy at once. Sourced
# by run.sh, which provides the prefix and its helpers; $1 is the 64-bit exe.
# (The cases' own runs prove that a kit without the section registers
# nothing: run.sh compares the uninstall keys before and after each.)

registration_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'

# The entry's key, or nothing.
kit_entry() {
  wine64_exe reg query "$registration_key" 2>/dev/null | tr -d '\r' | grep -o 'LinkSetup_[0-9a-f]*$' | head -n 1
}

# A value of the entry, as reg query shows it.
entry_value() {
  wine64_exe reg query "$registration_key\\$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

check_main() {
  local exe64="$1" failed=0 work="$drive_c/kit" preset exe
  local pending_key='HKLM\System\CurrentControlSet\Control\Session Manager'
  for preset in windows-x64 windows-x86; do
    if [ "$preset" = windows-x86 ] && [ "$WINE32" = 0 ]; then
      echo "    the 32-bit exe is not run: $WINE32_REASON"
      continue
    fi
    exe="$top/build/$preset/LinkSetup.exe"
    rm -rf "$work" "$drive_c/Keil_v5" "$drive_c/Program Files/LinkSetup" && mkdir -p "$work/CFG" "$work/DLL"
    cp -r "$top/kit/sample/Keil_v5" "$drive_c/"
    wine64_exe regedit /S "$(win_path "$top/kit/sample/registry.reg")" >/dev/null 2>&1
    { printf '[KIT_BEGIN]\r\nName=Zantor 8051 Debug Adapter\r\nPublisher=Zantor\r\nVersion=2.1\r\n[KIT_END]\r\n'
      cat "$top/kit/CFG/Link_Info.ini"; } > "$work/CFG/Link_Info.ini"
    cp "$top/kit/sample/DLL/"* "$work/DLL/"
    cp "$exe" "$work/LinkSetup.exe"
    (cd "$work" && wine_exe LinkSetup.exe /S </dev/null >"$scratch/install.out" 2>&1) ||
      { echo "    $preset: the install exited $?"; failed=1; }
    local key
    key="$(kit_entry)"
    if [ -z "$key" ]; then
      echo "    $preset: no uninstall entry"; sed 's/^/      /' "$scratch/install.out"; failed=1; continue
    fi
    local kept="C:\\Program Files\\LinkSetup\\$key\\LinkSetup.exe"
    local quiet="\"$kept\" /uninstall \"/keil=C:\\Keil_v5\" /S" name value
    for name in DisplayName DisplayVersion Publisher LinkSetupKit UninstallString QuietUninstallString NoModify NoRepair; do
      case "$name" in
        DisplayName|LinkSetupKit) value="Zantor 8051 Debug Adapter" ;;
        DisplayVersion) value="2.1" ;;
        Publisher) value="Zantor" ;;
        UninstallString) value="${quiet% /S}" ;;
        QuietUninstallString) value="$quiet" ;;
        NoModify|NoRepair) value="0x1" ;;
      esac
      [ "$(entry_value "$key" "$name")" = "$value" ] ||
        { echo "    $preset: $name is \"$(entry_value "$key" "$name")\", not \"$value\""; failed=1; }
    done
    [ -n "$(entry_value "$key" InstallDate)" ] && [ -n "$(entry_value "$key" EstimatedSize)" ] ||
      { echo "    $preset: no InstallDate or EstimatedSize"; failed=1; }
    [ -f "$drive_c/Program Files/LinkSetup/$key/LinkSetup.exe" ] || { echo "    $preset: no kept copy"; failed=1; }

    # Windows runs the QuietUninstallString, from its own folder.
    local command exe_path keil
    command="$(entry_value "$key" QuietUninstallString)"
    exe_path="$(printf '%s' "$command" | sed -n 's/^"\([^"]*\)" \/uninstall "\/keil=[^"]*" \/S$/\1/p')"
    keil="$(printf '%s' "$command" | sed -n 's/^"[^"]*" \/uninstall "\/keil=\([^"]*\)" \/S$/\1/p')"
    (cd "$drive_c/windows/system32" &&
       wine_exe "$exe_path" /uninstall "/keil=$keil" /S </dev/null >"$scratch/uninstall.out" 2>&1) ||
      { echo "    $preset: the QuietUninstallString exited $?"; sed 's/^/      /' "$scratch/uninstall.out"; failed=1; }
    [ -z "$(kit_entry)" ] || { echo "    $preset: the entry is still there"; failed=1; }
    grep -q '#ZANTOR51' "$drive_c/Keil_v5/TOOLS.INI" && { echo "    $preset: the entry line is still in TOOLS.INI"; failed=1; }
    [ -e "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" ] && { echo "    $preset: the driver is still there"; failed=1; }
    [ -e "$drive_c/Program Files/LinkSetup/$key/LinkSetup.exe" ] && { echo "    $preset: the kept copy kept its name"; failed=1; }
    wine64_exe reg query "$pending_key" /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' |
      grep -q "LinkSetup\\\\$key\\\\[0-9a-f]*\\.remove" ||
      { echo "    $preset: the kept copy is not marked for deletion at the next restart"; failed=1; }
    wine64_exe reg delete "$pending_key" /v PendingFileRenameOperations /f >/dev/null 2>&1

    # Again, and taken out by the kit's own exe: the kept copy goes at once.
    rm -rf "$drive_c/Program Files/LinkSetup"
    (cd "$work" && wine_exe LinkSetup.exe /S </dev/null >/dev/null 2>&1 &&
       wine_exe LinkSetup.exe /S /uninstall </dev/null >"$scratch/uninstall.out" 2>&1) ||
      { echo "    $preset: install and /uninstall from the kit folder failed"; sed 's/^/      /' "$scratch/uninstall.out"; failed=1; }
    [ -z "$(kit_entry)" ] || { echo "    $preset: the entry is still there after /uninstall"; failed=1; }
    [ -e "$drive_c/Program Files/LinkSetup" ] && { echo "    $preset: /uninstall left $(find "$drive_c/Program Files/LinkSetup")"; failed=1; }
    [ "$failed" = 0 ] && echo "    $preset: registered, taken out by its QuietUninstallString and by /uninstall"
  done
  key="$(kit_entry)"
  [ -n "$key" ] && wine64_exe reg delete "$registration_key\\$key" /f >/dev/null 2>&1
  unregister "$top/kit/sample/registry.reg"
  rm -rf "$work" "$drive_c/Keil_v5" "$drive_c/Program Files/LinkSetup"
  return $failed
}
