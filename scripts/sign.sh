#!/usr/bin/env bash
# Signs the LinkSetup.exe inside a release zip (ours, downloaded, or just
# built) with the vendor's code-signing certificate, and writes
# ...-signed.zip beside the zip, packed as reproducibly as the zip itself,
# and its line in SHA256SUMS there. The zip itself is left as it is.
#
#   scripts/sign.sh ZIP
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

[ $# -eq 1 ] || fail "usage: scripts/sign.sh ZIP"
zip_file="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
[ -f "$zip_file" ] || fail "no such zip: $1"
pfx="${LINKSETUP_SIGN_PFX:-}"
password_file="${LINKSETUP_SIGN_PASSWORD_FILE:-}"
name="${LINKSETUP_SIGN_NAME:-LinkSetup}"
timestamp_url="${LINKSETUP_SIGN_TIMESTAMP_URL:-}"
[ -n "$pfx" ] || fail "LINKSETUP_SIGN_PFX is not set"
[ -n "$password_file" ] || fail "LINKSETUP_SIGN_PASSWORD_FILE is not set"
[ -f "$pfx" ] || fail "no such certificate file: $pfx"
[ -f "$password_file" ] || fail "no such password file: $password_file"
command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (scripts/setup.sh installs it)"

signed_zip="${zip_file%.zip}-signed.zip"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/kit"
(cd "$stage/kit" && TZ=UTC unzip -q "$zip_file") || fail "cannot unpack $zip_file"
[ -f "$stage/kit/LinkSetup.exe" ] || fail "$zip_file holds no LinkSetup.exe"
epoch="${SOURCE_DATE_EPOCH:-$(stat -c %Y "$stage/kit/LinkSetup.exe")}"

time_option=(-time "$epoch")
[ -n "$timestamp_url" ] && time_option=(-ts "$timestamp_url")
if ! osslsigncode sign -pkcs12 "$pfx" -readpass "$password_file" -h sha256 -n "$name" "${time_option[@]}" \
       -in "$stage/kit/LinkSetup.exe" -out "$stage/LinkSetup-signed.exe" >"$stage/osslsigncode.log" 2>&1; then
  sed 's/^/sign: osslsigncode: /' "$stage/osslsigncode.log" >&2
  fail "signing failed: no signed zip"
fi
mv "$stage/LinkSetup-signed.exe" "$stage/kit/LinkSetup.exe"
pack_zip "$stage/kit" "$stage/signed.zip" "$epoch"
mv "$stage/signed.zip" "$signed_zip"
sum_zip "$signed_zip"
echo "$signed_zip"
