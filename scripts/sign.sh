#!/usr/bin/env bash
# Signs the LinkSetup.exe inside a release zip (ours, downloaded, or just
# built) with the vendor's code-signing certificate, and writes
# ...-signed.zip beside the zip, packed as reproducibly as the zip itself,
# and its line in SHA256SUMS there. The zip itself is left as it is. Given a
# program file (a one-file kit), it signs that: ...-signed.exe beside it, and
# the package manager's installer manifest (build/release/manifests) that
# names the kit names the signed kit instead, with its SHA-256.
#
#   scripts/sign.sh ZIP
#   scripts/sign.sh EXE
#
#   LINKSETUP_SIGN_PFX             the certificate and its key (PKCS#12)
#   LINKSETUP_SIGN_PASSWORD_FILE   a file that holds the PKCS#12 password
#   LINKSETUP_SIGN_NAME            the name Windows shows when it asks for
#                                  administrator rights (default: LinkSetup)
#   LINKSETUP_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamp server (optional;
#                                  without it the signing time is
#                                  SOURCE_DATE_EPOCH, or the zip's own time, so
#                                  that signing is reproducible too)
#
# The password is read from its file by osslsigncode and never passed on a
# command line. Anything missing or wrong fails, and no signed zip is left.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$top/scripts/lib/release.sh"
fail() { echo "sign: $*" >&2; exit 1; }

[ $# -eq 1 ] || fail "usage: scripts/sign.sh ZIP|EXE"
zip_file="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
[ -f "$zip_file" ] || fail "no such file: $1"
pfx="${LINKSETUP_SIGN_PFX:-}"
password_file="${LINKSETUP_SIGN_PASSWORD_FILE:-}"
name="${LINKSETUP_SIGN_NAME:-LinkSetup}"
timestamp_url="${LINKSETUP_SIGN_TIMESTAMP_URL:-}"
[ -n "$pfx" ] || fail "LINKSETUP_SIGN_PFX is not set"
[ -n "$password_file" ] || fail "LINKSETUP_SIGN_PASSWORD_FILE is not set"
[ -f "$pfx" ] || fail "no such certificate file: $pfx"
[ -f "$password_file" ] || fail "no such password file: $password_file"
command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (scripts/setup.sh installs it)"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

# The signing time: SOURCE_DATE_EPOCH or the file's own, unless a time-stamp
# server gives it.
sign_exe() {  # IN OUT EPOCH
  local time_option=(-time "$3")
  [ -n "$timestamp_url" ] && time_option=(-ts "$timestamp_url")
  if ! osslsigncode sign -pkcs12 "$pfx" -readpass "$password_file" -h sha256 -n "$name" "${time_option[@]}" \
         -in "$1" -out "$2" >"$stage/osslsigncode.log" 2>&1; then
    sed 's/^/sign: osslsigncode: /' "$stage/osslsigncode.log" >&2
    return 1
  fi
}

if [[ "$zip_file" == *.[eE][xX][eE] ]]; then
  signed_exe="${zip_file%.*}-signed.exe"
  sign_exe "$zip_file" "$stage/signed.exe" "${SOURCE_DATE_EPOCH:-$(stat -c %Y "$zip_file")}" ||
    fail "signing failed: no signed exe"
  touch -r "$zip_file" "$stage/signed.exe"
  mv "$stage/signed.exe" "$signed_exe"
  sum_zip "$signed_exe"
  manifest_signed "$(dirname "$zip_file")" "$zip_file" "$signed_exe"
  echo "$signed_exe"
  exit 0
fi

signed_zip="${zip_file%.zip}-signed.zip"
mkdir "$stage/kit"
(cd "$stage/kit" && TZ=UTC unzip -q "$zip_file") || fail "cannot unpack $zip_file"
[ -f "$stage/kit/LinkSetup.exe" ] || fail "$zip_file holds no LinkSetup.exe"
epoch="${SOURCE_DATE_EPOCH:-$(stat -c %Y "$stage/kit/LinkSetup.exe")}"

sign_exe "$stage/kit/LinkSetup.exe" "$stage/LinkSetup-signed.exe" "$epoch" || fail "signing failed: no signed zip"
mv "$stage/LinkSetup-signed.exe" "$stage/kit/LinkSetup.exe"
pack_zip "$stage/kit" "$stage/signed.zip" "$epoch"
mv "$stage/signed.zip" "$signed_zip"
sum_zip "$signed_zip"
echo "$signed_zip"
