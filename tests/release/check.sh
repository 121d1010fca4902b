#!/usr/bin/env bash
# The release check: what a vendor ships is reproducible, checksummed and
# signable.
#  - scripts/package.sh in two clones of HEAD, in folders of different path
#    lengths, the second in another time zone and umask: the zips are equal,
#    byte for byte, and SHA256SUMS checks;
#  - scripts/sign.sh with a throwaway certificate: the signed exe verifies
#    against it, removing the signature gives back the unsigned exe, the
#    password shows nowhere, signing twice gives the same bytes, and the
#    signed 64-bit exe still runs the sample install under Wine;
#  - a wrong password, or a variable without the other, fails with no signed
#    zip;
#  - both exes' headers carry their hardening flags (ASLR, DEP; high-entropy
#    ASLR for x64, no SEH for x86);
#  - scripts/package.sh --kit with the sample kit: the one-file kits are equal
#    from both clones; signed, one verifies, and one changed byte of a packed
#    driver file makes it fail; a kit packed from the signed exe is unsigned
#    and signs and verifies.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/lib/wine.sh"
source "$top/scripts/lib/release.sh"
work="$(mktemp -d /tmp/linksetup-release-XXXXXX)"
failures=0
fail() { echo "release: FAIL  $*"; failures=$((failures + 1)); }
ok() { echo "release: ok    $*"; }
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wine_kill
  rm -rf "$work"
}
trap cleanup EXIT

# Two clones of HEAD, the second deeper down, built apart.
short="$work/a"
long="$work/a-much-longer-folder-name/with/more/levels/b"
git clone -q "$top" "$short"
git clone -q "$top" "$long"
# The sample kit, as a vendor's kit folder.
sample_kit="$work/ZantorKit"
mkdir -p "$sample_kit/DLL"
cp -r "$top/kit/CFG" "$sample_kit/"
cp "$top/kit/sample/DLL/"* "$sample_kit/DLL/"
(cd "$short" && scripts/package.sh --kit "$sample_kit" >/dev/null)
(cd "$long" && umask 002 && TZ=Asia/Shanghai scripts/package.sh --kit "$sample_kit" >/dev/null)
version="$(sed -n 's/^project(LinkSetup VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")"
for preset in windows-x86 windows-x64; do
  name="LinkSetup-$version-$preset.zip"
  if cmp -s "$short/build/release/$name" "$long/build/release/$name"; then
    ok "$name is byte for byte the same from both clones"
  else
    fail "$name differs between the two clones"
  fi
done
for preset in windows-x86 windows-x64; do
  name="ZantorKit-$version-$preset.exe"
  if [ -f "$short/build/release/$name" ] && cmp -s "$short/build/release/$name" "$long/build/release/$name"; then
    ok "the one-file kit $name is byte for byte the same from both clones"
  else
    fail "the one-file kit $name is missing or differs between the two clones"
  fi
done
if (cd "$short/build/release" && sha256sum -c --quiet SHA256SUMS); then ok "SHA256SUMS checks"; else fail "SHA256SUMS"; fi
cmp -s "$short/build/release/SHA256SUMS" "$long/build/release/SHA256SUMS" || fail "the two SHA256SUMS differ"
grep -q "^commit: $(git -C "$short" rev-parse HEAD)\$" "$short/build/release/BUILDINFO" || fail "BUILDINFO names no commit"
unzip -Z1 "$short/build/release/LinkSetup-$version-windows-x64.zip" | tr '\n' ' ' | grep -qx 'CFG/ CFG/Link_Info.ini DLL/ LinkSetup.exe ' ||
  fail "the zip does not hold CFG/Link_Info.ini, an empty DLL/ and LinkSetup.exe"

# A throwaway code-signing certificate.
certs="$work/certs"
test_certificate "$certs" || fail "openssl could not make a test certificate"
password="$(cat "$certs/password")"
printf 'wrong\n' > "$certs/wrong"

output="$work/sign.out"
: > "$output"
sign() {  # DIR ZIP-NAME PASSWORD-FILE: runs scripts/sign.sh in that clone
  (cd "$1" && LINKSETUP_SIGN_PFX="$certs/cert.pfx" LINKSETUP_SIGN_PASSWORD_FILE="$3" \
     LINKSETUP_SIGN_NAME="LinkSetup Release Check" scripts/sign.sh "build/release/$2") >>"$output" 2>&1
}
zip64="LinkSetup-$version-windows-x64.zip"
signed64="LinkSetup-$version-windows-x64-signed.zip"
if sign "$short" "$zip64" "$certs/password" && sign "$long" "$zip64" "$certs/password"; then
  ok "scripts/sign.sh signed the 64-bit zip"
else
  fail "scripts/sign.sh failed:"; sed 's/^/    /' "$output"
fi
cmp -s "$short/build/release/$signed64" "$long/build/release/$signed64" && ok "signing twice gives the same bytes" ||
  fail "the signed zips of the two clones differ"
(cd "$short/build/release" && sha256sum -c --quiet SHA256SUMS) && grep -q "  $signed64\$" "$short/build/release/SHA256SUMS" ||
  fail "SHA256SUMS does not check the signed zip"

mkdir -p "$work/unsigned" "$work/signed"
(cd "$work/unsigned" && unzip -q "$short/build/release/$zip64")
(cd "$work/signed" && unzip -q "$short/build/release/$signed64")
if osslsigncode verify -CAfile "$certs/cert.pem" -in "$work/signed/LinkSetup.exe" >>"$output" 2>&1; then
  ok "the signed exe verifies against the certificate"
else
  fail "the signed exe does not verify:"; tail -n 20 "$output" | sed 's/^/    /'
fi
osslsigncode remove-signature -in "$work/signed/LinkSetup.exe" -out "$work/stripped.exe" >>"$output" 2>&1
cmp -s "$work/stripped.exe" "$work/unsigned/LinkSetup.exe" && ok "removing the signature gives back the unsigned exe" ||
  fail "the exe without its signature differs from the unsigned one"

# Failures leave no signed zip.
rm -f "$short/build/release/$signed64"
if sign "$short" "$zip64" "$certs/wrong"; then fail "a wrong password signed"; fi
[ -e "$short/build/release/$signed64" ] && fail "a wrong password left a signed zip"
if (cd "$short" && LINKSETUP_SIGN_PFX="$certs/cert.pfx" scripts/sign.sh "build/release/$zip64") >>"$output" 2>&1; then
  fail "a certificate without its password file signed"
fi
[ -e "$short/build/release/$signed64" ] && fail "a missing variable left a signed zip"
if (cd "$short" && LINKSETUP_SIGN_PFX="$certs/cert.pfx" LINKSETUP_SIGN_PASSWORD_FILE="$certs/password" \
      LINKSETUP_SIGN_TIMESTAMP_URL="http://127.0.0.1:9/" scripts/sign.sh "build/release/$zip64") >>"$output" 2>&1; then
  fail "signing with an unreachable time-stamp server went through"
fi
[ -e "$short/build/release/$signed64" ] && fail "an unreachable time-stamp server left a signed zip" ||
  ok "a wrong password, a missing variable or an unreachable time-stamp server fails with no signed zip"
grep -qF "$password" "$output" && fail "the password shows in the output" || ok "the password shows nowhere"

# The signed exe still does its job.
wine_init
export WINEPREFIX="$work/prefix"
wine_boot || fail "wineboot"
kit="$WINEPREFIX/drive_c/kit"
mkdir -p "$kit"
cp -r "$work/signed/." "$kit/"
cp "$top/kit/CFG/Link_Info.ini" "$kit/CFG/"
cp "$top/kit/sample/DLL/"* "$kit/DLL/"
cp -r "$top/kit/sample/Keil_v5" "$WINEPREFIX/drive_c/"
wine64_exe regedit /S "$(win_path "$top/kit/sample/registry.reg")" >/dev/null 2>&1
if (cd "$kit" && wine64_exe LinkSetup.exe /S </dev/null >"$work/run.out" 2>&1) &&
   cmp -s "$kit/DLL/ZANTOR51.DLL" "$WINEPREFIX/drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" &&
   grep -q '#ZANTOR51' "$WINEPREFIX/drive_c/Keil_v5/TOOLS.INI"; then
  ok "the signed 64-bit exe runs the sample install under Wine"
else
  fail "the signed 64-bit exe did not install the sample kit:"; tr -d '\r' < "$work/run.out" | sed 's/^/    /'
fi

# A one-file kit signs as any exe, and the signature covers its payload.
kit64="ZantorKit-$version-windows-x64.exe"
if sign "$short" "$kit64" "$certs/password" &&
   osslsigncode verify -CAfile "$certs/cert.pem" -in "$short/build/release/${kit64%.exe}-signed.exe" >>"$output" 2>&1; then
  ok "scripts/sign.sh signs the one-file kit, and it verifies"
else
  fail "the one-file kit did not sign and verify:"; tail -n 20 "$output" | sed 's/^/    /'
fi
cp "$short/build/release/${kit64%.exe}-signed.exe" "$work/damaged.exe"
offset="$(grep -obUaF 'not a real driver' "$work/damaged.exe" | head -n 1 | cut -d: -f1)"
if [ -n "$offset" ]; then
  printf 'N' | dd of="$work/damaged.exe" bs=1 seek="$offset" conv=notrunc status=none
  if osslsigncode verify -CAfile "$certs/cert.pem" -in "$work/damaged.exe" >>"$output" 2>&1; then
    fail "one changed byte of a packed driver file still verifies"
  else
    ok "one changed byte of a packed driver file fails the signature"
  fi
else
  fail "the packed driver file's bytes are not in the one-file kit"
fi
if (cd "$kit" && wine64_exe LinkSetup.exe '/pack=C:\from-signed.exe' </dev/null >"$work/pack.out" 2>&1); then
  from_signed="$WINEPREFIX/drive_c/from-signed.exe"
  if osslsigncode verify -CAfile "$certs/cert.pem" -in "$from_signed" >>"$output" 2>&1; then
    fail "a kit packed from the signed exe still carries its signature"
  elif osslsigncode sign -pkcs12 "$certs/cert.pfx" -readpass "$certs/password" -h sha256 -time 1700000000 \
         -in "$from_signed" -out "$work/from-signed-signed.exe" >>"$output" 2>&1 &&
       osslsigncode verify -CAfile "$certs/cert.pem" -in "$work/from-signed-signed.exe" >>"$output" 2>&1; then
    ok "a kit packed from the signed exe is unsigned, and signs and verifies"
  else
    fail "a kit packed from the signed exe did not sign and verify:"; tail -n 20 "$output" | sed 's/^/    /'
  fi
else
  fail "the signed exe could not pack the sample kit:"; sed 's/^/    /' "$work/pack.out"
fi

# The hardening each exe's header should carry: ASLR and DEP for both,
# high-entropy ASLR for x64, and for x86 the word that it registers no
# exception-handler frames (the toolchain makes no SafeSEH table).
for preset in windows-x86 windows-x64; do
  exe="$short/build/$preset/LinkSetup.exe"
  flags="$(x86_64-w64-mingw32-objdump -p "$exe" 2>/dev/null | sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p')"
  wanted="DYNAMIC_BASE NX_COMPAT"
  if [ "$preset" = windows-x64 ]; then wanted="$wanted HIGH_ENTROPY_VA"; else wanted="$wanted NO_SEH"; fi
  missing=""
  for flag in $wanted; do grep -qw "$flag" <<<"$flags" || missing="$missing $flag"; done
  if [ -z "$missing" ]; then
    ok "the $preset exe's header carries $wanted"
  else
    fail "the $preset exe's header lacks$missing"
  fi
done

[ "$failures" -eq 0 ] || { echo "release: $failures failed"; exit 1; }
echo "release: all passed"
