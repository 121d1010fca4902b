# Any path Windows can hold, on any ANSI code page: with Wine under
# LC_ALL=en_US.UTF-8 (code page 1252, which cannot spell Chinese), a Keil
# at C:\软件\Keil_v5 found in the uninstall list and named with /keil=; a
# one-file kit packed in C:\驱动\Kit into, run from and unpacked in C:\下载\ with another
# working directory and a relative /log=; a named kit registered for the
# Chinese folder and taken out by its QuietUninstallString; a one-file
# install and /uninstall into a Keil folder longer than 260 characters.
# Each checks the files, TOOLS.INI and the registry. Under zh_CN.UTF-8 (code
# page 936) the same install says the folder in GBK bytes. Both exes where
# the machine runs them. Sourced by run.sh, which provides runnable_presets,
# make_locales and in_locale.

uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'

# A sample Keil at C:\<folder>, registered in the uninstall list (written
# through the wide registry call, as an installer would).
chinese_keil() {
  rm -rf "$drive_c/软件" && mkdir -p "$drive_c/软件" && cp -r "$top/kit/sample/Keil_v5" "$drive_c/软件/"
  in_locale en_US.UTF-8 wine64_exe reg add "$uninstall_key\\Keil uVision5" /v DisplayName /d 'Keil uVision5' /f >/dev/null 2>&1
  in_locale en_US.UTF-8 wine64_exe reg add "$uninstall_key\\Keil uVision5" /v InstallLocation /d 'C:\软件\Keil_v5' /f >/dev/null 2>&1
}

# Whether the driver landed in the Keil folder at $1 (a Linux path).
landed() {
  cmp -s "$top/kit/sample/DLL/ZANTOR51.DLL" "$1/C51/BIN/ZANTOR51.DLL" && grep -q '#ZANTOR51' "$1/TOOLS.INI"
}

# Whether nothing of the kit is left in the Keil folder at $1.
taken_out() {
  [ ! -e "$1/C51/BIN/ZANTOR51.DLL" ] && ! grep -q '#ZANTOR51' "$1/TOOLS.INI"
}

check_main() {
  local failed=0 preset exe
  make_locales || return 1
  local cn="$drive_c/软件/Keil_v5" out="$scratch/wide.out"
  for preset in $(runnable_presets); do
    exe="$top/build/$preset/LinkSetup.exe"
    rm -rf "$drive_c/kit" && mkdir -p "$drive_c/kit/DLL" && cp -r "$top/kit/CFG" "$drive_c/kit/" &&
      cp "$top/kit/sample/DLL/"* "$drive_c/kit/DLL/" && cp "$exe" "$drive_c/kit/LinkSetup.exe"

    # Found in the uninstall list; the pipe gets code page 1252's "?".
    chinese_keil
    (cd "$drive_c/kit" && in_locale en_US.UTF-8 wine_preset "$preset" LinkSetup.exe /S </dev/null >"$out" 2>&1) ||
      { echo "    $preset: the install from the list exited $?"; sed 's/^/      /' "$out"; failed=1; }
    landed "$cn" || { echo "    $preset: the driver did not land in C:\\软件\\Keil_v5"; failed=1; }
    grep -qF 'C:\??\Keil_v5' "$out" || { echo "    $preset: the pipe did not get code page 1252:"; sed 's/^/      /' "$out"; failed=1; }

    # Named with /keil=, under code page 936 too: the folder in GBK.
    chinese_keil
    (cd "$drive_c/kit" && in_locale zh_CN.UTF-8 wine_preset "$preset" LinkSetup.exe /S '/keil=C:\软件\Keil_v5' </dev/null >"$out" 2>&1) ||
      { echo "    $preset: /keil= under 936 exited $?"; failed=1; }
    landed "$cn" || { echo "    $preset: /keil= under 936: the driver did not land"; failed=1; }
    grep -qF "$(printf 'C:\\软件\\Keil_v5' | iconv -f UTF-8 -t GBK)" "$out" ||
      { echo "    $preset: under 936 the folder is not said in GBK"; failed=1; }
    chinese_keil
    (cd "$drive_c/kit" && in_locale en_US.UTF-8 wine_preset "$preset" LinkSetup.exe /S '/keil=C:\软件\Keil_v5' </dev/null >"$out" 2>&1) ||
      { echo "    $preset: /keil= under 1252 exited $?"; sed 's/^/      /' "$out"; failed=1; }
    landed "$cn" || { echo "    $preset: /keil= under 1252: the driver did not land"; failed=1; }

    # A one-file kit: packed into C:\下载\, run from there with another
    # working directory, its log beside it; unpacked there.
    rm -rf "$drive_c/下载" "$drive_c/elsewhere" && mkdir -p "$drive_c/下载" "$drive_c/elsewhere"
    chinese_keil
    rm -rf "$drive_c/驱动" && mkdir -p "$drive_c/驱动" && cp -r "$drive_c/kit" "$drive_c/驱动/Kit"
    (cd "$drive_c/驱动/Kit" && in_locale en_US.UTF-8 wine_preset "$preset" LinkSetup.exe '/pack=C:\下载\套件.exe' </dev/null >"$out" 2>&1) ||
      { echo "    $preset: /pack in C:\\驱动\\Kit into C:\\下载 exited $?"; sed 's/^/      /' "$out"; failed=1; }
    (cd "$drive_c/elsewhere" && in_locale en_US.UTF-8 wine_preset "$preset" 'C:\下载\套件.exe' /S '/keil=C:\软件\Keil_v5' /log=run.log \
       </dev/null >"$out" 2>&1) || { echo "    $preset: the one-file kit in C:\\下载 exited $?"; sed 's/^/      /' "$out"; failed=1; }
    landed "$cn" || { echo "    $preset: the one-file kit did not land"; failed=1; }
    grep -q 'exit code 0' "$drive_c/下载/run.log" 2>/dev/null || { echo "    $preset: no log beside the kit"; failed=1; }
    [ -z "$(ls -A "$drive_c/elsewhere")" ] || { echo "    $preset: in the working directory: $(ls -A "$drive_c/elsewhere")"; failed=1; }
    (cd "$drive_c/elsewhere" && in_locale en_US.UTF-8 wine_preset "$preset" 'C:\下载\套件.exe' '/unpack=C:\下载\拆开' </dev/null >"$out" 2>&1) ||
      { echo "    $preset: /unpack in C:\\下载 exited $?"; failed=1; }
    cmp -s "$top/kit/sample/DLL/ZANTOR51.DLL" "$drive_c/下载/拆开/DLL/ZANTOR51.DLL" || { echo "    $preset: /unpack gave nothing back"; failed=1; }

    # A named kit registered for the Chinese folder, taken out by its
    # QuietUninstallString from the system folder.
    chinese_keil
    { printf '[KIT_BEGIN]\r\nName=Zantor CN\r\nPublisher=Zantor\r\nVersion=1\r\n[KIT_END]\r\n'; cat "$top/kit/CFG/Link_Info.ini"; } \
      > "$drive_c/kit/CFG/Link_Info.ini"
    (cd "$drive_c/kit" && in_locale en_US.UTF-8 wine_preset "$preset" LinkSetup.exe /S '/keil=C:\软件\Keil_v5' </dev/null >"$out" 2>&1) ||
      { echo "    $preset: the named kit exited $?"; sed 's/^/      /' "$out"; failed=1; }
    local key quiet exe_path
    key="$(wine64_exe reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | grep -o 'LinkSetup_[0-9a-f]*$' | head -n 1)"
    quiet="$(wine64_exe reg query "$uninstall_key\\$key" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
             sed -n 's/^ *QuietUninstallString *REG_SZ *//p')"
    exe_path="$(printf '%s' "$quiet" | sed -n 's/^"\([^"]*\)" \/uninstall \/S$/\1/p')"
    (cd "$drive_c/windows/system32" && in_locale en_US.UTF-8 wine_preset "$preset" "$exe_path" /uninstall /S </dev/null >"$out" 2>&1) ||
      { echo "    $preset: its QuietUninstallString exited $?"; sed 's/^/      /' "$out"; failed=1; }
    taken_out "$cn" || { echo "    $preset: the uninstall left the driver in C:\\软件\\Keil_v5"; failed=1; }
    [ -z "$key" ] || ! wine64_exe reg query "$uninstall_key\\$key" >/dev/null 2>&1 ||
      { echo "    $preset: the entry stays"; failed=1; }
    cp -r "$top/kit/CFG/." "$drive_c/kit/CFG/"
    wine64_exe reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations /f >/dev/null 2>&1

    # A one-file install and /uninstall into a Keil folder of 300 characters.
    local part long
    part="$(printf 'k%.0s' $(seq 70))"
    long="LongKeil/$part/$part/$part/$part/Keil_v5"
    rm -rf "$drive_c/LongKeil" && mkdir -p "$drive_c/$(dirname "$long")" && cp -r "$top/kit/sample/Keil_v5" "$drive_c/$long"
    long="${long//\//\\}"
    (cd "$drive_c/elsewhere" && wine_preset "$preset" 'C:\下载\套件.exe' /S "/keil=C:\\$long" </dev/null >"$out" 2>&1) ||
      { echo "    $preset: the install into a long folder exited $?"; sed 's/^/      /' "$out" | cut -c1-200; failed=1; }
    landed "$drive_c/${long//\\//}" || { echo "    $preset: the driver did not land in the long folder"; failed=1; }
    (cd "$drive_c/elsewhere" && wine_preset "$preset" 'C:\下载\套件.exe' /S /uninstall "/keil=C:\\$long" </dev/null >"$out" 2>&1) ||
      { echo "    $preset: the uninstall of the long folder exited $?"; failed=1; }
    taken_out "$drive_c/${long//\\//}" || { echo "    $preset: the uninstall left the driver in the long folder"; failed=1; }
    rm -rf "$drive_c/LongKeil"
    [ "$failed" = 0 ] && echo "    $preset: Chinese folders under code page 1252 and 936, a folder of 300 characters"
  done
  wine64_exe reg delete "$uninstall_key\\Keil uVision5" /f >/dev/null 2>&1
  rm -rf "$drive_c/kit" "$drive_c/软件" "$drive_c/驱动" "$drive_c/下载" "$drive_c/elsewhere" "$drive_c/Program Files/LinkSetup"
  return $failed
}
