# A newer driver is never replaced unasked. Two kits whose driver DLLs carry
# version resources (built here with the cross toolchain's resource
# compiler): 2.1 installed, then 1.0 is refused with exit code 1638 and
# changes nothing; its /check shows both versions and warns; /force
# downgrades; 2.1 again upgrades as ever. Sourced by run.sh; $1 is the
# 64-bit exe.
source "$here/checks/registration.sh"

# A DLL with the file version $2 ("2,1,0,0") at $1.
versioned_dll() {
  local out="$1" version="$2" work="$scratch/dll-$2"
  mkdir -p "$work"
  printf '1 VERSIONINFO\nFILEVERSION %s\nBEGIN\nEND\n' "$version" >"$work/v.rc"
  printf 'int zantor_version(void) { return %d; }\n' "${version//,/}" >"$work/z.c"
  x86_64-w64-mingw32-windres "$work/v.rc" -O coff -o "$work/v.o" &&
    x86_64-w64-mingw32-gcc -shared -s -o "$out" "$work/z.c" "$work/v.o"
}

# C:\kit with the sample script at version $2 and the DLL $3 as ZANTOR51.DLL.
versioned_kit() {
  make_kit "$1" "$2" && cp "$3" "$drive_c/kit/DLL/ZANTOR51.DLL"
}

run_kit() {
  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe "$@" </dev/null >"$scratch/versions.out" 2>&1)
}

check_main() {
  local exe="$1" failed=0 rc key
  versioned_dll "$scratch/new.dll" 2,1,0,0 && versioned_dll "$scratch/old.dll" 1,0,0,0 ||
    { echo "    the versioned DLLs could not be built"; return 1; }
  fresh_keils
  local bin="$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" ini="$drive_c/Keil_v5/TOOLS.INI"
  versioned_kit "$exe" 2.1 "$scratch/new.dll"
  run_kit /S; rc=$?
  [ "$rc" = 0 ] || { echo "    2.1 exited $rc"; sed 's/^/      /' "$scratch/versions.out"; failed=1; }
  key="$(kit_entries)"
  cp "$ini" "$scratch/ini.before"

  versioned_kit "$exe" 1.0 "$scratch/old.dll"
  run_kit /check /lang=en; rc=$?
  [ "$rc" = 1 ] || { echo "    /check of 1.0 exited $rc"; failed=1; }
  grep -q '^    ZANTOR51.DLL  2.1.0.0 -> 1.0.0.0  (older)  (replaces the file there)' "$scratch/versions.out" &&
    grep -q 'a run would be refused (exit code 1638)' "$scratch/versions.out" ||
    { echo "    /check of 1.0 does not show the versions:"; sed 's/^/      /' "$scratch/versions.out"; failed=1; }
  run_kit /S /lang=en; rc=$?
  [ "$rc" = $((1638 % 256)) ] || { echo "    1.0 over 2.1 exited $rc, not 1638"; sed 's/^/      /' "$scratch/versions.out"; failed=1; }
  cmp -s "$scratch/new.dll" "$bin" || { echo "    1.0 replaced the 2.1 driver"; failed=1; }
  cmp -s "$scratch/ini.before" "$ini" || { echo "    1.0 changed TOOLS.INI"; failed=1; }
  [ "$(entry_value "$key" DisplayVersion)" = 2.1 ] || { echo "    the entry says $(entry_value "$key" DisplayVersion)"; failed=1; }
  grep -q 'is version 2.1.0.0, newer than the kit.s 1.0.0.0' "$scratch/versions.out" ||
    { echo "    the refusal does not name the versions:"; sed 's/^/      /' "$scratch/versions.out"; failed=1; }

  run_kit /S /force /lang=en; rc=$?
  [ "$rc" = 0 ] || { echo "    /force exited $rc"; sed 's/^/      /' "$scratch/versions.out"; failed=1; }
  cmp -s "$scratch/old.dll" "$bin" || { echo "    /force did not downgrade"; failed=1; }
  grep -q 'version 2.1.0.0 replaced by the older 1.0.0.0 (/force)' "$scratch/versions.out" ||
    { echo "    /force does not say what it replaced"; failed=1; }
  [ "$(entry_value "$key" DisplayVersion)" = 1.0 ] || { echo "    after /force the entry says $(entry_value "$key" DisplayVersion)"; failed=1; }

  versioned_kit "$exe" 2.1 "$scratch/new.dll"
  run_kit /S; rc=$?
  [ "$rc" = 0 ] && cmp -s "$scratch/new.dll" "$bin" || { echo "    2.1 over 1.0 exited $rc or did not land"; failed=1; }

  [ "$failed" = 0 ] && echo "    1.0 over 2.1 refused with 1638 and nothing changed, /check shows both versions, /force downgrades, 2.1 upgrades"
  local left
  for left in $(kit_entries); do wine64_exe reg delete "$registration_key\\$left" /f >/dev/null 2>&1; done
  unregister "$top/kit/sample/registry.reg"
  rm -rf "$drive_c/kit" "$drive_c/Keil_v5" "$drive_c/Keil_B" "$drive_c/Program Files/LinkSetup"
  return $failed
}
