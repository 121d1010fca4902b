#!/usr/bin/env bash
# End-to-end tests of the Windows builds under Wine: the real registry, the
# real command interpreter, real files. One Wine prefix for the whole run.
#
#   tests/e2e/run.sh [case ...]      (default: every folder in tests/e2e/cases)
#
# A case is a folder:
#   Link_Info.ini      the install script (absent: the run has no script)
#   DLL/               the driver files of the kit (absent: an empty DLL folder)
#   no_dll             the kit has no DLL folder at all
#   registry.reg       imported with regedit before the run; its keys are deleted after
#   drive_c/           copied into the prefix's C: drive before the run
#   expected_stdout    the exact bytes on standard output (CR LF line ends)
#   expected_exit      the exit code (absent: 0), compared in its low 8 bits as Linux sees it
#   arguments          LinkSetup's arguments, one per line (absent: none)
#   expected_drive_c/  what each top-level folder of drive_c/ must hold afterwards, exactly
#   absent             paths below C:\ (one per line, '/' separated) that must not exist afterwards
#   during             programs that run beside LinkSetup, one per line: "NAME [HELD]" starts the
#                      stand-in program as C:\NAME, holding the file HELD (a Windows path) open
#                      against writing; they are stopped after the run
#   expected_scratch   the bytes that the scratch file _temp_file.ini must hold afterwards in the
#                      kit folder (absent: no scratch file may be left)
#   setup_arguments    LinkSetup first runs once with these arguments (one per line; an empty
#                      file: none), and must exit 0; then the run under test follows
#   between/           copied into the prefix's C: drive after that first run
#   environment        NAME=VALUE lines of the user's environment (HKCU\Environment) for the run
#                      under test, taken out again afterwards; C:\stand_in.exe is there to name
#   interpreter        the stand-in program stands at the system folder's cmd.exe (where LinkSetup
#                      starts the command interpreter) for the run under test
#   system_environment NAME=VALUE lines of the system's environment (HKLM) for the run under test;
#                      an empty VALUE takes the variable out; the old values come back afterwards
#   planted            program names, one per line: the stand-in program is put into the kit folder
#                      under that name, as someone who may write there could plant it
#   links              "PATH TARGET" lines: a symbolic link at PATH (below C:\, '/' separated) to
#                      TARGET (as ln -s takes it), made from Linux after the kit folder's first look;
#                      Wine shows a link to a folder as a reparse point
# Every case runs with both exes. Each run must exit as expected, leave the kit
# folder as it was (no scratch file), and leave the uninstall registry as it was.
#
# On a machine that runs no 32-bit code (scripts/lib/wine.sh) the 32-bit exe
# cannot run: its runs are reported as skipped, or as failed when
# LINKSETUP_REQUIRE_32BIT=1 (a release check). LINKSETUP_E2E_OUT=DIR keeps each run's standard
# output there (CASE-PRESET.stdout, CASE-PRESET.scratch where a scratch file is expected, and
# CASE-PRESET.drive_c with the folders that expected_drive_c names), for writing a case's expectations.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/../.." && pwd)"
source "$top/scripts/lib/wine.sh"
wine_init
exes=("windows-x86:$top/build/windows-x86/LinkSetup.exe" "windows-x64:$top/build/windows-x64/LinkSetup.exe")
stand_in="$top/build/windows-x64/stand_in.exe"

export WINEPREFIX
WINEPREFIX="$(mktemp -d /tmp/linksetup-e2e-XXXXXX)"
scratch="$(mktemp -d /tmp/linksetup-e2e-out-XXXXXX)"
cleanup() {
  wine_kill
  rm -rf "$WINEPREFIX" "$scratch"
}
trap cleanup EXIT

drive_c="$WINEPREFIX/drive_c"
roots=('HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
       'HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall')

echo "e2e: $(wine_kind)"
echo "e2e: creating a Wine prefix in $WINEPREFIX"
wine_boot || { echo "e2e: wineboot failed"; exit 1; }
cp "$stand_in" "$drive_c/stand_in.exe"

# The prefix's command interpreter in both system folders: a 64-bit
# program's system32, and syswow64, where Windows sends a 32-bit one.
interpreters=("$drive_c/windows/system32/cmd.exe" "$drive_c/windows/syswow64/cmd.exe")
wine_overrides="$WINEDLLOVERRIDES"

# Puts the stand-in program at each system folder's cmd.exe, the real one
# kept aside, until interpreter_back. Wine starts its own cmd.exe for that
# name unless told to take the file that stands there.
interpreter_stand_in() {
  local file
  export WINEDLLOVERRIDES="$wine_overrides;cmd.exe=n"
  for file in "${interpreters[@]}"; do
    [ -e "$file" ] || continue
    [ -e "$file.real" ] || mv "$file" "$file.real"
    cp "$stand_in" "$file"
  done
}

interpreter_back() {
  local file
  export WINEDLLOVERRIDES="$wine_overrides"
  for file in "${interpreters[@]}"; do
    [ -e "$file.real" ] && mv -f "$file.real" "$file"
  done
  return 0
}

snapshot_registry() {
  for root in "${roots[@]}"; do wine64_exe reg query "$root" /s 2>/dev/null; done
}

# Keys named in a .reg file, deepest first, for deleting them afterwards.
reg_keys() {
  tr -d '\r' < "$1" | sed -n 's/^\[\(HKEY[^]]*\)\]$/\1/p' | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-
}

# Deletes the keys that a .reg file made.
unregister() {
  local key
  while IFS= read -r key; do wine64_exe reg delete "$key" /f >/dev/null 2>&1; done < <(reg_keys "$1")
}

# Runs one case with the exe of one preset, as that preset's Windows starts
# it (wine_preset); prints what went wrong, returns non-zero then.
run_once() {
  local case_dir="$1" preset="$2" exe="$3" out="$4"
  local work="$drive_c/kit" failed=0
  rm -rf "$work" "$out" && mkdir -p "$work/CFG" "$work/DLL" "$out"
  [ -f "$case_dir/Link_Info.ini" ] && cp "$case_dir/Link_Info.ini" "$work/CFG/"
  [ -d "$case_dir/DLL" ] && cp -r "$case_dir/DLL/." "$work/DLL/"
  [ -f "$case_dir/no_dll" ] && rmdir "$work/DLL"
  if [ -d "$case_dir/drive_c" ]; then
    for dir in "$case_dir/drive_c"/*; do rm -rf "$drive_c/$(basename "$dir")"; done
    cp -r "$case_dir/drive_c/." "$drive_c/"
  fi
  [ -f "$case_dir/registry.reg" ] && wine64_exe regedit /S "$(win_path "$case_dir/registry.reg")" >/dev/null 2>&1
  snapshot_registry > "$out/registry.before"
  if [ -f "$case_dir/planted" ]; then
    local planted
    while IFS= read -r planted; do [ -n "$planted" ] && cp "$stand_in" "$work/$planted"; done < "$case_dir/planted"
  fi
  (cd "$work" && find . | sort) > "$out/kit.before"
  if [ -f "$case_dir/links" ]; then
    local at target
    while read -r at target; do
      [ -n "$at" ] || continue
      rm -rf "${drive_c:?}/$at" && mkdir -p "$(dirname "$drive_c/$at")" && ln -s "$target" "$drive_c/$at"
    done < "$case_dir/links"
  fi

  if [ -f "$case_dir/setup_arguments" ]; then
    local setup_arguments=()
    mapfile -t setup_arguments < "$case_dir/setup_arguments"
    (cd "$work" && wine_preset "$preset" "$exe" "${setup_arguments[@]}" </dev/null >"$out/setup.stdout" 2>&1) || {
      echo "    the first run failed:"; sed 's/^/      /' "$out/setup.stdout"; failed=1; }
  fi
  [ -d "$case_dir/between" ] && cp -r "$case_dir/between/." "$drive_c/"

  local arguments=() helpers=() setting
  [ -f "$case_dir/arguments" ] && mapfile -t arguments < "$case_dir/arguments"
  # Wine takes a process's environment from the registry, over the one it
  # was started with.
  if [ -f "$case_dir/environment" ]; then
    while IFS= read -r setting; do
      [ -n "$setting" ] && wine64_exe reg add 'HKCU\Environment' /v "${setting%%=*}" /d "${setting#*=}" /f >/dev/null 2>&1
    done < "$case_dir/environment"
  fi
  local system_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment' saved_system=()
  if [ -f "$case_dir/system_environment" ]; then
    local old_value
    while IFS= read -r setting; do
      [ -n "$setting" ] || continue
      old_value="$(wine64_exe reg query "$system_key" /v "${setting%%=*}" 2>/dev/null | tr -d '\r' |
                   sed -n 's/^ *[^ ]* *\(REG_[A-Z_]*\) *\(.*\)$/\1=\2/p')"
      saved_system+=("${setting%%=*}=$old_value")
      if [ -n "${setting#*=}" ]; then
        wine64_exe reg add "$system_key" /v "${setting%%=*}" /d "${setting#*=}" /f >/dev/null 2>&1
      else
        wine64_exe reg delete "$system_key" /v "${setting%%=*}" /f >/dev/null 2>&1
      fi
    done < "$case_dir/system_environment"
  fi
  if [ -f "$case_dir/during" ]; then
    local name held ready
    while read -r name held; do
      [ -n "$name" ] || continue
      ready="$drive_c/ready-$name"
      rm -f "$ready"
      cp "$stand_in" "$drive_c/$name"
      "$WINE_LOADER64" "C:\\$name" "C:\\ready-$name" ${held:+"$held"} >/dev/null 2>&1 &
      helpers+=($!)
      for _ in $(seq 100); do [ -f "$ready" ] && break; sleep 0.1; done
      [ -f "$ready" ] || { echo "    $name did not start"; failed=1; }
    done < "$case_dir/during"
  fi
  [ -f "$case_dir/interpreter" ] && interpreter_stand_in
  (cd "$work" && wine_preset "$preset" "$exe" "${arguments[@]}" </dev/null >"$out/stdout" 2>"$out/stderr")
  local rc=$? expected_rc=0
  interpreter_back
  if [ -f "$case_dir/environment" ]; then
    while IFS= read -r setting; do
      [ -n "$setting" ] && wine64_exe reg delete 'HKCU\Environment' /v "${setting%%=*}" /f >/dev/null 2>&1
    done < "$case_dir/environment"
  fi
  local saved name_value
  for saved in "${saved_system[@]}"; do
    name_value="${saved#*=}"
    if [ -n "$name_value" ]; then
      wine64_exe reg add "$system_key" /v "${saved%%=*}" /t "${name_value%%=*}" /d "${name_value#*=}" /f >/dev/null 2>&1
    else
      wine64_exe reg delete "$system_key" /v "${saved%%=*}" /f >/dev/null 2>&1
    fi
  done
  if [ -n "${LINKSETUP_E2E_OUT:-}" ]; then
    local kept="$LINKSETUP_E2E_OUT/$(basename "$case_dir")-$(basename "$out" | sed 's/.*-windows-/windows-/')"
    mkdir -p "$LINKSETUP_E2E_OUT" && cp "$out/stdout" "$kept.stdout"
    if [ -d "$case_dir/expected_drive_c" ]; then
      rm -rf "$kept.drive_c" && mkdir -p "$kept.drive_c"
      for dir in "$case_dir/expected_drive_c"/*; do cp -r "$drive_c/$(basename "$dir")" "$kept.drive_c/"; done
    fi
  fi
  local pid
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  if [ -f "$case_dir/during" ]; then
    while read -r name held; do [ -n "$name" ] && rm -f "$drive_c/$name" "$drive_c/ready-$name"; done < "$case_dir/during"
  fi
  if [ -f "$case_dir/expected_scratch" ]; then
    [ -n "${LINKSETUP_E2E_OUT:-}" ] && cp "$work/_temp_file.ini" "$LINKSETUP_E2E_OUT/$(basename "$case_dir")-$(basename "$out" | sed 's/.*-windows-/windows-/').scratch" 2>/dev/null
    cmp -s "$case_dir/expected_scratch" "$work/_temp_file.ini" || {
      echo "    the scratch file does not hold the expected text"; failed=1; }
    rm -f "$work/_temp_file.ini"
  fi
  [ -f "$case_dir/expected_exit" ] && expected_rc="$(cat "$case_dir/expected_exit")"

  snapshot_registry > "$out/registry.after"
  (cd "$work" && find . | sort) > "$out/kit.after"
  if [ -f "$case_dir/registry.reg" ]; then
    unregister "$case_dir/registry.reg"
  fi

  # A Windows exit code reaches Linux as its low 8 bits (1639 as 103).
  [ "$rc" -eq "$((expected_rc % 256))" ] || { echo "    exit code $rc, expected $expected_rc"; failed=1; }
  if ! cmp -s "$case_dir/expected_stdout" "$out/stdout"; then
    echo "    standard output differs (expected, then got):"
    od -c "$case_dir/expected_stdout" | head -n 40 | sed 's/^/      /'
    od -c "$out/stdout" | head -n 40 | sed 's/^/      /'
    failed=1
  fi
  cmp -s "$out/registry.before" "$out/registry.after" || { echo "    the uninstall registry changed"; failed=1; }
  diff "$out/kit.before" "$out/kit.after" >/dev/null || {
    echo "    the kit folder changed:"; diff "$out/kit.before" "$out/kit.after" | sed 's/^/      /'; failed=1; }
  if [ -d "$case_dir/expected_drive_c" ]; then
    for dir in "$case_dir/expected_drive_c"/*; do
      diff -r "$dir" "$drive_c/$(basename "$dir")" >"$out/tree.diff" 2>&1 || {
        echo "    C:\\$(basename "$dir") differs:"; sed 's/^/      /' "$out/tree.diff" | head -n 30; failed=1; }
    done
  fi
  if [ -f "$case_dir/absent" ]; then
    while IFS= read -r path; do
      [ -n "$path" ] && [ -e "$drive_c/$path" ] && { echo "    C:/$path exists"; failed=1; }
    done < "$case_dir/absent"
  fi
  # What the case put on C: goes again: a Keil_v5 left there would be found
  # by a later case that looks in the usual folders.
  local brought
  for brought in "$case_dir/drive_c"/* "$case_dir/between"/*; do
    [ -e "$brought" ] && rm -rf "${drive_c:?}/$(basename "$brought")"
  done
  return $failed
}

cases=()
for name in "$@"; do [ -d "$here/cases/$name" ] && cases+=("$name"); done
[ $# -gt 0 ] || cases=($(cd "$here/cases" && ls))
passed=0
failures=0
skipped=0
for name in "${cases[@]}"; do
  case_dir="$here/cases/$name"
  for entry in "${exes[@]}"; do
    preset="${entry%%:*}" exe="${entry#*:}"
    out="$scratch/$name-$preset"
    if [ "$preset" = windows-x86 ] && [ "$WINE32" = 0 ]; then
      if [ "${LINKSETUP_REQUIRE_32BIT:-0}" = 1 ]; then
        echo "e2e: FAIL  $name ($preset): 32-bit runs are required, but $WINE32_REASON"; failures=$((failures + 1))
      else
        echo "e2e: skip  $name ($preset): $WINE32_REASON"; skipped=$((skipped + 1))
      fi
      continue
    fi
    if run_once "$case_dir" "$preset" "$exe" "$out" >"$out.log" 2>&1; then
      echo "e2e: ok    $name ($preset)"; passed=$((passed + 1))
    else
      # Wine fails to start a child process about once in a hundred runs.
      echo "e2e: retry $name ($preset) once; the first attempt said:"; sed 's/^/  /' "$out.log"
      if run_once "$case_dir" "$preset" "$exe" "$out" >"$out.log" 2>&1; then
        echo "e2e: ok    $name ($preset), on the retry"; passed=$((passed + 1))
      else
        echo "e2e: FAIL  $name ($preset)"; sed 's/^/  /' "$out.log"; failures=$((failures + 1))
      fi
    fi
  done
done
# The presets whose exes a check runs: both where the machine runs 32-bit
# code, else the 64-bit one alone, saying why (on standard error).
runnable_presets() {
  echo windows-x64
  if [ "$WINE32" = 1 ]; then echo windows-x86; else echo "    the 32-bit exe is not run: $WINE32_REASON" >&2; fi
}

# Runs a Wine program under a Unix locale that make_locales made: Wine takes
# its ANSI code page and interface language from it.
in_locale() {
  local locale="$1"
  shift
  LC_ALL="$locale" LOCPATH="$scratch/locales" "$@"
}

# Makes en_US.UTF-8 (code page 1252, English) and zh_CN.UTF-8 (code page
# 936, Chinese) in the scratch folder, whatever the machine has installed.
make_locales() {
  mkdir -p "$scratch/locales"
  for locale in en_US zh_CN; do
    localedef -i "$locale" -f UTF-8 "$scratch/locales/$locale.UTF-8" >/dev/null 2>&1 ||
      { echo "    no $locale.UTF-8 locale could be made"; return 1; }
  done
}

# Checks that are no folder of files: each script in checks/ defines
# check_main, which runs in this prefix with the 64-bit exe (it runs on
# every machine, with wine64_exe; a check that runs each preset's exe runs it
# with wine_preset). They run with the whole suite, or when named ("crash").
for check in "$here"/checks/*.sh; do
  name="$(basename "$check" .sh)"
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  out="$scratch/check-$name"
  if (source "$check" && check_main "$top/build/windows-x64/LinkSetup.exe") >"$out.log" 2>&1; then
    echo "e2e: ok    $name (windows-x64)"; sed 's/^/  /' "$out.log"; passed=$((passed + 1))
  else
    echo "e2e: retry $name (windows-x64) once; the first attempt said:"; sed 's/^/  /' "$out.log"
    if (source "$check" && check_main "$top/build/windows-x64/LinkSetup.exe") >"$out.log" 2>&1; then
      echo "e2e: ok    $name (windows-x64), on the retry"; sed 's/^/  /' "$out.log"; passed=$((passed + 1))
    else
      echo "e2e: FAIL  $name (windows-x64)"; sed 's/^/  /' "$out.log"; failures=$((failures + 1))
    fi
  fi
done
echo "e2e: $passed passed, $failures failed, $skipped skipped"
[ "$failures" -eq 0 ]
