#!/usr/bin/env bash
# Builds the two Windows programs and packs one release zip for each:
#   build/release/LinkSetup-<version>-windows-x86.zip
#   build/release/LinkSetup-<version>-windows-x64.zip
# each holding LinkSetup.exe, CFG/Link_Info.ini (the documented sample
# script) and an empty DLL/ folder for the vendor's driver files.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh"
version="$(sed -n 's/^project(LinkSetup VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")"
mkdir -p "$top/build/release"
for preset in windows-x86 windows-x64; do
  cmake --preset "$preset" -S "$top" >/dev/null
  cmake --build --preset "$preset" >/dev/null
  stage="$(mktemp -d)"
  mkdir -p "$stage/CFG" "$stage/DLL"
  cp "$top/build/$preset/LinkSetup.exe" "$stage/"
  cp "$top/kit/CFG/Link_Info.ini" "$stage/CFG/"
  zip_file="$top/build/release/LinkSetup-$version-$preset.zip"
  rm -f "$zip_file"
  (cd "$stage" && zip -q -X -r "$zip_file" LinkSetup.exe CFG DLL)
  rm -rf "$stage"
  echo "$zip_file"
done
