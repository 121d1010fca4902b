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
# SOURCE_DATE_EPOCH is the commit's time unless set. A work tree with
# uncommitted changes gives zips named ...-dirty.zip.
#
# With LINKSETUP_SIGN_PFX and LINKSETUP_SIGN_PASSWORD_FILE set, each zip is
# also signed (scripts/sign.sh): ...-signed.zip beside it.
#
#   scripts/package.sh --kit DIR
#
# also packs the kit folder DIR (CFG/Link_Info.ini and DLL/) into two
# one-file kits, one of each program, with the built 64-bit exe under Wine:
#   build/release/<DIR's name>-<version>-windows-x86.exe
#   build/release/<DIR's name>-<version>-windows-x64.exe
# in SHA256SUMS too, and signed as the zips are (...-signed.exe).
set -euo pipefail

kit_dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --kit) [ $# -ge 2 ] || { echo "package: --kit needs a folder" >&2; exit 1; }; kit_dir="$2"; shift 2 ;;
    *) echo "usage: scripts/package.sh [--kit DIR]" >&2; exit 1 ;;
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
if [ -n "$(git -C "$top" status --porcelain --untracked-files=normal)" ]; then
  suffix="-dirty"
  echo "package: the work tree has uncommitted changes: the zips are named ...$suffix.zip" >&2
fi

release="$top/build/release"
mkdir -p "$release"
rm -f "$release/SHA256SUMS"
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
  for preset in windows-x86 windows-x64; do
    name="$(basename "$kit_dir")-$version-$preset$suffix.exe"
    (cd "$work" && wine_exe LinkSetup.exe "/pack=C:\\packed\\$name" \
       "/base=$(win_path "$top/build/$preset/LinkSetup.exe")" </dev/null >"$WINEPREFIX/pack.out" 2>&1) ||
      { echo "package: packing $name failed:" >&2; iconv -f GBK -t UTF-8 "$WINEPREFIX/pack.out" >&2; exit 1; }
    cp "$WINEPREFIX/drive_c/packed/$name" "$release/$name"
    touch -d "@$SOURCE_DATE_EPOCH" "$release/$name"
    sum_zip "$release/$name"
    kits+=("$release/$name")
    echo "$release/$name"
  done
fi

{
  echo "commit: $commit$suffix"
  echo "SOURCE_DATE_EPOCH: $SOURCE_DATE_EPOCH"
  dpkg-query -W g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64-i686 \
    binutils-mingw-w64-x86-64 mingw-w64-common mingw-w64-i686-dev mingw-w64-x86-64-dev zip
} > "$release/BUILDINFO"

if [ -n "${LINKSETUP_SIGN_PFX:-}${LINKSETUP_SIGN_PASSWORD_FILE:-}" ]; then
  for zip_file in "${zips[@]}" "${kits[@]}"; do "$top/scripts/sign.sh" "$zip_file"; done
fi
