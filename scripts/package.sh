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
set -euo pipefail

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

{
  echo "commit: $commit$suffix"
  echo "SOURCE_DATE_EPOCH: $SOURCE_DATE_EPOCH"
  dpkg-query -W g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64-i686 \
    binutils-mingw-w64-x86-64 mingw-w64-common mingw-w64-i686-dev mingw-w64-x86-64-dev zip
} > "$release/BUILDINFO"

if [ -n "${LINKSETUP_SIGN_PFX:-}${LINKSETUP_SIGN_PASSWORD_FILE:-}" ]; then
  for zip_file in "${zips[@]}"; do "$top/scripts/sign.sh" "$zip_file"; done
fi
