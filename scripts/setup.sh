#!/usr/bin/env bash
# Installs what the builds and the tests need on a Debian 12 machine, once.
# Does nothing when everything is already there.
set -euo pipefail

# wine32:i386 is installed everywhere: it is needed where the kernel runs
# 32-bit programs, and harmless where it does not (scripts/lib/wine.sh).
packages=(cmake ninja-build g++ clang libgtest-dev libbenchmark-dev libclang-rt-14-dev libdtl-dev
          g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386 tmux hyperfine zip unzip diffutils osslsigncode openssl
          locales nlohmann-json3-dev jq python3-yaml python3-jsonschema python3-pefile time)

missing_packages() {
  missing=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
}
missing_packages
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
# On a kernel without 32-bit support, wine32's post-install step prints
# "Exec format error" for helpers it cannot run; what counts is whether the
# packages are installed afterwards.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" ||
  echo "setup: apt-get reported errors; checking what got installed"
missing_packages
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: could not install ${missing[*]}" >&2
  exit 1
fi
