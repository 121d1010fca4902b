#!/usr/bin/env bash
# Makes a self-signed code-signing certificate and its password file, for
# trying scripts/sign.sh and scripts/package.sh's signing. NEVER FOR
# SHIPPING: Windows trusts no file signed with it, and SmartScreen warns as
# for an unsigned one. A real certificate comes from a certificate authority.
#
#   scripts/test-certificate.sh DIR
#
# writes DIR/cert.pfx (the certificate and its key), DIR/password (its
# password), DIR/cert.pem (to verify against: osslsigncode verify -CAfile)
# and DIR/key.pem, and prints the two settings that sign.sh reads.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$top/scripts/lib/release.sh"
[ $# -eq 1 ] || { echo "usage: scripts/test-certificate.sh DIR" >&2; exit 1; }
"$top/scripts/setup.sh"
test_certificate "$1" || { echo "test-certificate: openssl failed" >&2; exit 1; }
certs="$(cd "$1" && pwd)"
echo "test-certificate: a throwaway certificate for trying the signing, never for shipping:"
echo "export LINKSETUP_SIGN_PFX=$certs/cert.pfx"
echo "export LINKSETUP_SIGN_PASSWORD_FILE=$certs/password"
