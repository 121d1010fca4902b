# A one-file kit: the sample kit packed by the 64-bit exe into both exes,
# signed with a throwaway certificate, run from a folder that holds nothing
# else with the working directory somewhere else again. The driver files and
# the entry land, nothing appears beside the kit or in the working directory,
# and no command interpreter runs (a stand-in for cmd.exe would leave a mark);
# /uninstall takes it out again; one changed byte of a packed driver file
# fails the signature and, unsigned, makes the kit refuse to run; /unpack
# gives the kit back byte for byte; the table of contents gives each file's
# SHA-256 as sha256sum does (the Windows program hashes with the processor's
# SHA instructions where it has them), and the packed program's header checksum is its own. Sourced by run.sh, which provides the
# prefix and its helpers; $1 is the 64-bit exe.
source "$top/scripts/lib/release.sh"

# Flips one byte of the sample driver file inside a program file.
damage_driver_bytes() {
  local offset
  offset="$(grep -obUaF 'not a real driver' "$1" | head -n 1 | cut -d: -f1)"
  [ -n "$offset" ] || return 1
  printf 'N' | dd of="$1" bs=1 seek="$offset" conv=notrunc status=none
}

# The sample Keil installation, fresh.
fresh_keil() {
  rm -rf "$drive_c/Keil_v5" && cp -r "$top/kit/sample/Keil_v5" "$drive_c/"
  wine64_exe regedit /S "$(win_path "$top/kit/sample/registry.reg")" >/dev/null 2>&1
}

# Runs C:\lone\kit.exe, a kit of check_main's $preset, with the arguments
# from C:\elsewhere; its standard output goes to $scratch/kit.out. Its exit
# code.
run_lone_kit() {
  (cd "$drive_c/elsewhere" && wine_preset "$preset" 'C:\lone\kit.exe' "$@" </dev/null >"$scratch/kit.out" 2>&1)
}

check_main() {
  local exe64="$1" failed=0 source="$drive_c/packsource" packed="$drive_c/packed" certs="$scratch/certs"
  local gbk_damaged
  gbk_damaged="$(printf '%s' '安装包已损坏, 请重新下载:' | iconv -f UTF-8 -t GBK)"
  rm -rf "$source" "$packed" && mkdir -p "$source/DLL" "$packed"
  cp -r "$top/kit/CFG" "$source/"
  cp "$top/kit/sample/DLL/"* "$source/DLL/"
  cp "$exe64" "$source/LinkSetup.exe"
  (cd "$source" && wine64_exe LinkSetup.exe '/pack=C:\packed\kit-windows-x64.exe' </dev/null >"$scratch/pack.out" 2>&1 &&
     wine64_exe LinkSetup.exe '/pack=C:\packed\kit-windows-x86.exe' \
       "/base=$(win_path "$top/build/windows-x86/LinkSetup.exe")" </dev/null >>"$scratch/pack.out" 2>&1) ||
    { echo "    packing failed:"; sed 's/^/      /' "$scratch/pack.out"; return 1; }
  # The table of contents that the Windows program writes (by the SHA
  # instructions where the processor has them) holds what sha256sum says of
  # each file, a 1 MiB one among them.
  local hashed="$drive_c/hashsource" line name size sha
  rm -rf "$hashed" && mkdir -p "$hashed/DLL" && cp -r "$top/kit/CFG" "$hashed/" && cp "$top/kit/sample/DLL/"* "$hashed/DLL/"
  head -c 1048576 /dev/urandom >"$hashed/DLL/BLOCK.BIN"
  (cd "$hashed" && wine64_exe "$exe64" '/pack=C:\packed\hashed.exe' </dev/null >"$scratch/hashed.out" 2>&1) ||
    { echo "    packing the hashed kit failed:"; sed 's/^/      /' "$scratch/hashed.out"; failed=1; }
  for name in BLOCK.BIN ZANTOR51.CHM ZANTOR51.DLL; do
    size="$(stat -c %s "$hashed/DLL/$name")"
    sha="$(sha256sum "$hashed/DLL/$name" | cut -d' ' -f1)"
    grep -aq "file $size $sha $name" "$packed/hashed.exe" ||
      { echo "    the table of contents does not give $name as sha256sum does ($sha):"
        grep -ao "file [0-9]* [0-9a-f]* $name" "$packed/hashed.exe" | sed 's/^/      /'; failed=1; }
  done
  # Its header checksum is the file's own, as the signing tool works it out.
  /usr/bin/python3 - "$packed/hashed.exe" <<'PYTHON' || { echo "    the packed kit's header checksum is not its own"; failed=1; }
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
length = len(data)
field = struct.unpack_from("<I", data, 0x3c)[0] + 24 + 64
stored = struct.unpack_from("<I", data, field)[0]
data[field:field + 4] = bytes(4)
if length % 2:
    data.append(0)
total = 0
for (word,) in struct.iter_unpack("<H", data):
    total += word
    total = (total & 0xffff) + (total >> 16)
total = (total & 0xffff) + (total >> 16)
sys.exit(0 if stored == (total + length) & 0xffffffff else 1)
PYTHON
  # Read back by another reader: the program's sections and resources as
  # built, then the kit, each file as the folder holds it.
  /usr/bin/python3 "$top/tests/e2e/helper/read_kit.py" "$packed/hashed.exe" "$exe64" "$hashed" ||
    { echo "    the packed kit does not read back as its folder"; failed=1; }
  /usr/bin/python3 "$top/tests/e2e/helper/read_kit.py" "$packed/kit-windows-x86.exe" \
    "$top/build/windows-x86/LinkSetup.exe" "$source" || { echo "    the 32-bit kit does not read back"; failed=1; }
  rm -rf "$hashed" "$packed/hashed.exe"
  test_certificate "$certs" || { echo "    no test certificate"; return 1; }
  local preset
  for preset in windows-x64 windows-x86; do
    osslsigncode sign -pkcs12 "$certs/cert.pfx" -readpass "$certs/password" -h sha256 -n "Kit" -time 1700000000 \
      -in "$packed/kit-$preset.exe" -out "$packed/kit-$preset-signed.exe" >/dev/null 2>&1 &&
      osslsigncode verify -CAfile "$certs/cert.pem" -in "$packed/kit-$preset-signed.exe" >/dev/null 2>&1 ||
      { echo "    the $preset kit did not sign and verify"; failed=1; }
    /usr/bin/python3 "$top/tests/e2e/helper/read_kit.py" "$packed/kit-$preset-signed.exe" \
      "$top/build/$preset/LinkSetup.exe" "$source" || { echo "    the signed $preset kit does not read back"; failed=1; }
  done

  # The system folder's cmd.exe is a stand-in that leaves a mark whenever
  # it is started.
  interpreter_stand_in
  wine64_exe reg add 'HKCU\Environment' /v STAND_IN_MARK /d 'C:\interpreter-ran' /f >/dev/null 2>&1
  for preset in windows-x64 windows-x86; do
    if [ "$preset" = windows-x86 ] && [ "$WINE32" = 0 ]; then
      echo "    the 32-bit kit is not run: $WINE32_REASON"
      continue
    fi
    fresh_keil
    rm -rf "$drive_c/lone" "$drive_c/elsewhere" "$drive_c/interpreter-ran" && mkdir -p "$drive_c/lone" "$drive_c/elsewhere"
    cp "$packed/kit-$preset-signed.exe" "$drive_c/lone/kit.exe"
    run_lone_kit /S || { echo "    $preset: the install exited $?"; sed 's/^/      /' "$scratch/kit.out"; failed=1; }
    cmp -s "$top/kit/sample/DLL/ZANTOR51.DLL" "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" &&
      cmp -s "$top/kit/sample/DLL/ZANTOR51.CHM" "$drive_c/Keil_v5/C51/BIN/ZANTOR51.CHM" ||
      { echo "    $preset: the driver files did not land"; failed=1; }
    grep -q '#ZANTOR51' "$drive_c/Keil_v5/TOOLS.INI" || { echo "    $preset: no entry in TOOLS.INI"; failed=1; }
    [ "$(ls -A "$drive_c/lone")" = kit.exe ] || { echo "    $preset: beside the kit: $(ls -A "$drive_c/lone")"; failed=1; }
    [ -z "$(ls -A "$drive_c/elsewhere")" ] || { echo "    $preset: in the working directory: $(ls -A "$drive_c/elsewhere")"; failed=1; }
    [ -e "$drive_c/interpreter-ran" ] && { echo "    $preset: a command interpreter ran"; failed=1; }
    run_lone_kit /S /uninstall || { echo "    $preset: /uninstall exited $?"; sed 's/^/      /' "$scratch/kit.out"; failed=1; }
    [ -e "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" ] && { echo "    $preset: /uninstall left the driver"; failed=1; }
    grep -q '#ZANTOR51' "$drive_c/Keil_v5/TOOLS.INI" && { echo "    $preset: /uninstall left the entry"; failed=1; }
    [ "$failed" = 0 ] && echo "    $preset: installed and taken out again from C:\\lone\\kit.exe, no interpreter"
  done
  interpreter_back
  wine64_exe reg delete 'HKCU\Environment' /v STAND_IN_MARK /f >/dev/null 2>&1

  # One changed byte of a packed driver file, in the 64-bit kit.
  preset=windows-x64
  cp "$packed/kit-windows-x64-signed.exe" "$scratch/damaged-signed.exe"
  damage_driver_bytes "$scratch/damaged-signed.exe" || { echo "    the driver's bytes are not in the kit"; failed=1; }
  if osslsigncode verify -CAfile "$certs/cert.pem" -in "$scratch/damaged-signed.exe" >/dev/null 2>&1; then
    echo "    a changed byte of a packed driver file still verifies"; failed=1
  fi
  fresh_keil
  rm -rf "$drive_c/lone" "$drive_c/elsewhere" && mkdir -p "$drive_c/lone" "$drive_c/elsewhere"
  cp "$packed/kit-windows-x64.exe" "$drive_c/lone/kit.exe"
  damage_driver_bytes "$drive_c/lone/kit.exe"
  local rc=0
  run_lone_kit /S || rc=$?
  [ "$rc" = 1 ] || { echo "    the damaged kit exited $rc"; failed=1; }
  grep -qF "$gbk_damaged" "$scratch/kit.out" || { echo "    the damaged kit did not say so:"; sed 's/^/      /' "$scratch/kit.out"; failed=1; }
  diff -r "$top/kit/sample/Keil_v5" "$drive_c/Keil_v5" >/dev/null || { echo "    the damaged kit changed Keil"; failed=1; }

  # /unpack gives the kit back.
  cp "$packed/kit-windows-x64-signed.exe" "$drive_c/lone/kit.exe"
  rm -rf "$drive_c/unpacked"
  run_lone_kit '/unpack=C:\unpacked' || { echo "    /unpack exited $?"; failed=1; }
  diff -r "$source/CFG" "$drive_c/unpacked/CFG" >/dev/null && diff -r "$source/DLL" "$drive_c/unpacked/DLL" >/dev/null ||
    { echo "    /unpack did not give the kit back byte for byte"; failed=1; }

  unregister "$top/kit/sample/registry.reg"
  rm -rf "$source" "$packed" "$drive_c/lone" "$drive_c/elsewhere" "$drive_c/unpacked" "$drive_c/Keil_v5"
  [ "$failed" = 0 ] && echo "    a changed byte fails the signature and stops the unsigned kit; /unpack gives the kit back"
  return $failed
}
