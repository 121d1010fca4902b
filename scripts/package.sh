#!/usr/bin/env bash
# Builds the two Windows programs and packs one release zip for each:
#   build/release/LinkSetup-<version>-windows-x86.zip
#   build/release/LinkSetup-<version>-windows-x64.zip
# each holding LinkSetup.exe, CFG/Link_Info.ini (the documented sample
# script) and an empty DLL/ folder for the vendor's driver files; beside
# them SHA256SUMS (this run's zips) and BUILDINFO (what made them).
#
# The same commit gives the same bytes from any folder, time zone and umask
# (with the same Debian package versions, which BUILDINFO names).
# SOURCE_DATE_EPOCH is the commit's time unless set. A work tree whose
# tracked files have uncommitted changes gives zips named ...-dirty.zip.
# build/release holds this run's files only.
#
# With LINKSETUP_SIGN_PFX and LINKSETUP_SIGN_PASSWORD_FILE set, each zip is
# also signed (scripts/sign.sh): ...-signed.zip beside it.
#
#   scripts/package.sh --kit DIR [--allow-warnings]
#
# also makes the product of the filled kit folder DIR (CFG/Link_Info.ini and
# DLL/), named by the kit: <Name, else DIR's name>-<its Version=>, characters
# unsafe in file names as "_":
#   build/release/<kit>-<kit version>-windows-x86.exe   one-file kits, one of
#   build/release/<kit>-<kit version>-windows-x64.exe   each program
#   build/release/<kit>-<kit version>-windows-x86.zip   the filled folder kit:
#   build/release/<kit>-<kit version>-windows-x64.zip   LinkSetup.exe, CFG/, DLL/
# in SHA256SUMS too, and signed as the zips are (...-signed.exe, -signed.zip);
# for a kit with Name= and Version=, beside them
#   build/release/manifests/<l>/<Publisher>/<Name>/<kit version>/
#       the Windows package manager's manifests of both kits (multi-file,
#       1.10.0, laid out as its community repository lays them out)
# (scripts/sign.sh writes a signed kit's SHA-256 in them).
# First it prints every finding of the script (what /check says of it) and
# fails, making nothing, when there is a warning, unless --allow-warnings.
set -euo pipefail

kit_dir=""
allow_warnings=0
while [ $# -gt 0 ]; do
  case "$1" in
    --kit) [ $# -ge 2 ] || { echo "package: --kit needs a folder" >&2; exit 1; }; kit_dir="$2"; shift 2 ;;
    --allow-warnings) allow_warnings=1; shift ;;
    *) echo "usage: scripts/package.sh [--kit DIR [--allow-warnings]]" >&2; exit 1 ;;
  esac
done
if [ -n "$kit_dir" ]; then
  [ -f "$kit_dir/CFG/Link_Info.ini" ] || { echo "package: $kit_dir holds no CFG/Link_Info.ini" >&2; exit 1; }
  kit_dir="$(cd "$kit_dir" && pwd)"
fi

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$top/scripts/lib/release.sh"
"$top/scripts/setup.sh"
version="$(sed -n 's/^project(LinkSetup VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")"
commit="$(git -C "$top" rev-parse HEAD)"
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct)}"
suffix=""
if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
  suffix="-dirty"
  echo "package: the work tree has uncommitted changes: the zips are named ...$suffix.zip" >&2
fi

# The text with every character that a file name may not hold (or that
# would split a download's address) as "_".
file_name_safe() { printf '%s' "$1" | sed 's#[\\/:*?"<>| [:cntrl:]]#_#g'; }

release="$top/build/release"
rm -rf "$release"

if [ -n "$kit_dir" ]; then
  # The kit's findings first: a kit with a warning makes nothing.
  source "$top/scripts/lib/wine.sh"
  wine_init
  cmake --preset windows-x64 -S "$top" >/dev/null
  cmake --build --preset windows-x64 --target LinkSetup >/dev/null
  export WINEPREFIX
  WINEPREFIX="$(mktemp -d /tmp/linksetup-package-XXXXXX)"
  trap 'wine_kill; rm -rf "$WINEPREFIX"' EXIT
  wine_boot || { echo "package: Wine could not create its prefix" >&2; exit 1; }
  work="$WINEPREFIX/drive_c/kit"
  mkdir -p "$work/DLL" "$WINEPREFIX/drive_c/packed"
  cp -r "$kit_dir/CFG" "$work/"
  if [ -d "$kit_dir/DLL" ]; then cp -r "$kit_dir/DLL/." "$work/DLL/"; fi
  cp "$top/build/windows-x64/LinkSetup.exe" "$work/"
  # No Keil in this prefix: /check says 1 for warnings, 2 for none.
  check_rc=0
  (cd "$work" && wine64_exe LinkSetup.exe /check /lang=en </dev/null >"$WINEPREFIX/check.out" 2>&1) || check_rc=$?
  # (A clean kit has no finding at all: grep finds no line then.)
  { grep -v '^No record of a Keil installation\|^Use /keil=\|^\s*$' "$WINEPREFIX/check.out" || true; } | tr -d '\r' |
    sed 's/^/package: /'
  if [ "$check_rc" = 1 ]; then
    if [ "$allow_warnings" = 1 ]; then
      echo "package: the kit has warnings (above): packed all the same (--allow-warnings)" >&2
    else
      echo "package: the kit has warnings (above): nothing made; fix them, or pass --allow-warnings" >&2
      exit 1
    fi
  fi
  # The kit as the program reads it (/list /json: its name, publisher,
  # version and entry), the one reading of it there is; UTF-8.
  (cd "$work" && wine64_exe LinkSetup.exe /list /json </dev/null >"$WINEPREFIX/kit.json" 2>/dev/null) ||
    [ $? = 2 ] || { echo "package: the program could not read the kit" >&2; exit 1; }
  kit_field() { tr -d '\r' <"$WINEPREFIX/kit.json" | jq -r "$1 // empty"; }
  kit_name="$(kit_field .kit.name)"
  kit_publisher="$(kit_field .kit.publisher)"
  kit_version="$(kit_field .kit.version)"
  kit_key="$(kit_field '.entryKey | select(. != null) | split("\\") | last')"
  kit_base="$(file_name_safe "${kit_name:-$(basename "$kit_dir")}")"
  [ -n "$kit_version" ] && kit_base="$kit_base-$(file_name_safe "$kit_version")"
fi

mkdir -p "$release"
zips=()
for preset in windows-x86 windows-x64; do
  cmake --preset "$preset" -S "$top" >/dev/null
  cmake --build --preset "$preset" --target LinkSetup >/dev/null
  stage="$(mktemp -d)"
  mkdir -p "$stage/CFG" "$stage/DLL"
  cp "$top/build/$preset/LinkSetup.exe" "$stage/"
  cp "$top/kit/CFG/Link_Info.ini" "$stage/CFG/"
  zip_file="$release/LinkSetup-$version-$preset$suffix.zip"
  pack_zip "$stage" "$zip_file" "$SOURCE_DATE_EPOCH"
  rm -rf "$stage"
  sum_zip "$zip_file"
  zips+=("$zip_file")
  echo "$zip_file"
done

kits=()
if [ -n "$kit_dir" ]; then
  for preset in windows-x86 windows-x64; do
    name="$kit_base-$preset$suffix.exe"
    # Packed under a name of ASCII alone: the kit's own name, which may be
    # Chinese, is given to the file here, in UTF-8, whatever Wine's locale.
    (cd "$work" && wine64_exe LinkSetup.exe "/pack=C:\\packed\\$preset.exe" \
       "/base=$(win_path "$top/build/$preset/LinkSetup.exe")" </dev/null >"$WINEPREFIX/pack.out" 2>&1) ||
      { echo "package: packing $name failed:" >&2; iconv -f GBK -t UTF-8 "$WINEPREFIX/pack.out" >&2; exit 1; }
    cp "$WINEPREFIX/drive_c/packed/$preset.exe" "$release/$name"
    touch -d "@$SOURCE_DATE_EPOCH" "$release/$name"
    sum_zip "$release/$name"
    kits+=("$release/$name")
    echo "$release/$name"
    # The filled folder kit, as reproducible as the template zips.
    stage="$(mktemp -d)"
    mkdir -p "$stage/CFG" "$stage/DLL"
    cp "$top/build/$preset/LinkSetup.exe" "$stage/"
    cp -r "$kit_dir/CFG/." "$stage/CFG/"
    if [ -d "$kit_dir/DLL" ]; then cp -r "$kit_dir/DLL/." "$stage/DLL/"; fi
    zip_file="$release/$kit_base-$preset$suffix.zip"
    pack_zip "$stage" "$zip_file" "$SOURCE_DATE_EPOCH"
    rm -rf "$stage"
    sum_zip "$zip_file"
    kits+=("$zip_file")
    echo "$zip_file"
  done
fi

{
  echo "commit: $commit$suffix"
  echo "SOURCE_DATE_EPOCH: $SOURCE_DATE_EPOCH"
  dpkg-query -W g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64-i686 \
    binutils-mingw-w64-x86-64 mingw-w64-common mingw-w64-i686-dev mingw-w64-x86-64-dev zip
} > "$release/BUILDINFO"

# The package manager's manifests name a kit by its version and its entry's
# key: a kit without both has none.
if [ -n "$kit_dir" ]; then
  if [ -n "$kit_name" ] && [ -n "$kit_version" ]; then
    manifest_write "$release" "$WINEPREFIX/kit.json" "$kit_dir/CFG/Link_Info.ini" \
      "$release/$kit_base-windows-x86$suffix.exe" "$release/$kit_base-windows-x64$suffix.exe"
  else
    echo "package: the kit has no Name= and Version=: no package manager manifest" >&2
  fi
fi

if [ -n "${LINKSETUP_SIGN_PFX:-}${LINKSETUP_SIGN_PASSWORD_FILE:-}" ]; then
  for zip_file in "${zips[@]}" "${kits[@]}"; do "$top/scripts/sign.sh" "$zip_file"; done
fi
