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
#  - scripts/package.sh --kit with the sample kit named "Zantor Kit" 3.2: its
#    outputs carry the kit's name and version; the one-file kits and the zips
#    of the filled kit are equal from both clones, and a zip holds the kit;
#    signed, a one-file kit verifies, removing the signature gives it back
#    byte for byte, and one changed byte of a packed driver file makes it
#    fail; a kit with an untagged driver line fails packing with the warning
#    shown, and packs with --allow-warnings; a kit with no finding at all
#    packs; a kit packed from the signed exe into a folder that does not
#    exist yet is unsigned, and signs and verifies;
#  - the package manager's manifest of the kit, read back with a YAML parser:
#    the fields the singleton schema 1.7.0 requires and the values it allows,
#    and the signed kit it names (its SHA-256 written anew by scripts/sign.sh);
#    a kit named in Chinese and one that gives a key twice: each manifest
#    names what the packed kit itself says it registers.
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
mkdir -p "$sample_kit/CFG"
{ printf '[KIT_BEGIN]\r\nName=Zantor Kit\r\nPublisher=Zantor GmbH\r\nVersion=3.2\r\n[KIT_END]\r\n'; cat "$top/kit/CFG/Link_Info.ini"; } \
  >"$sample_kit/CFG/Link_Info.ini"
cp "$top/kit/sample/DLL/"* "$sample_kit/DLL/"
kit_base="Zantor_Kit-3.2"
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
  for name in "$kit_base-$preset.exe" "$kit_base-$preset.zip"; do
    if [ -f "$short/build/release/$name" ] && cmp -s "$short/build/release/$name" "$long/build/release/$name"; then
      ok "the kit's $name is byte for byte the same from both clones"
    else
      fail "the kit's $name is missing or differs between the two clones"
    fi
  done
done
unzip -Z1 "$short/build/release/$kit_base-windows-x64.zip" | tr '\n' ' ' |
  grep -qx 'CFG/ CFG/Link_Info.ini DLL/ DLL/ZANTOR51.CHM DLL/ZANTOR51.DLL LinkSetup.exe ' &&
  unzip -p "$short/build/release/$kit_base-windows-x64.zip" CFG/Link_Info.ini | cmp -s - "$sample_kit/CFG/Link_Info.ini" &&
  ok "the zip of the filled kit holds LinkSetup.exe and the kit" || fail "the zip of the filled kit does not hold the kit"
[ "$(cd "$short/build/release" && ls | grep -c .)" = 9 ] ||
  fail "build/release holds more than this run's files: $(cd "$short/build/release" && ls | tr '\n' ' ')"

# A driver line without a tag: packing fails with the warning shown, and
# makes nothing; --allow-warnings packs it.
untagged="$work/Untagged"
cp -r "$sample_kit" "$untagged"
sed -i 's/^TDRV9=.*$/&\nTDRV8=BIN\\UNTAGGED.DLL/' "$untagged/CFG/Link_Info.ini"
if (cd "$short" && scripts/package.sh --kit "$untagged" >"$work/untagged.out" 2>&1); then
  fail "a kit with an untagged line packed without --allow-warnings"
elif grep -q 'no "#" starts a tag' "$work/untagged.out" && [ ! -e "$short/build/release/$kit_base-windows-x64.exe" ]; then
  ok "a kit with an untagged line fails packing, the warning shown, nothing made"
else
  fail "packing the untagged kit said:"; sed 's/^/    /' "$work/untagged.out"
fi
if (cd "$short" && scripts/package.sh --kit "$untagged" --allow-warnings >"$work/untagged.out" 2>&1) &&
   [ -f "$short/build/release/$kit_base-windows-x64.exe" ]; then
  ok "--allow-warnings packs it"
else
  fail "--allow-warnings did not pack it:"; sed 's/^/    /' "$work/untagged.out"
fi
# A kit with no finding at all (not even a banner: /check prints nothing of
# it) packs, as one with notes only does.
clean="$work/Clean"
mkdir -p "$clean/CFG" "$clean/DLL" && cp "$top/kit/sample/DLL/"* "$clean/DLL/"
printf '[KIT_BEGIN]\r\nName=Clean Kit\r\nPublisher=Zantor\r\nVersion=1.0\r\n[KIT_END]\r\n[LINK_BEGIN]\r\nTDRV9=BIN\\ZANTOR51.DLL ("Zantor 8051 Debug Adapter") #ZANTOR51\r\n[LINK_END]\r\n' \
  >"$clean/CFG/Link_Info.ini"
if (cd "$short" && scripts/package.sh --kit "$clean" >"$work/clean.out" 2>&1) &&
   [ -f "$short/build/release/Clean_Kit-1.0-windows-x64.exe" ]; then
  ok "a kit with no finding at all packs"
else
  fail "packing a kit with no finding said:"; sed 's/^/    /' "$work/clean.out"
fi
(cd "$short" && scripts/package.sh --kit "$sample_kit" >/dev/null 2>&1) || fail "packing the sample kit again"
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
kit64="$kit_base-windows-x64.exe"
if sign "$short" "$kit64" "$certs/password" &&
   osslsigncode verify -CAfile "$certs/cert.pem" -in "$short/build/release/${kit64%.exe}-signed.exe" >>"$output" 2>&1; then
  ok "scripts/sign.sh signs the one-file kit, and it verifies"
else
  fail "the one-file kit did not sign and verify:"; tail -n 20 "$output" | sed 's/^/    /'
fi
# The package manager's manifest, read back with a YAML parser: every field
# that the singleton schema 1.7.0 requires, each value as the schema allows
# it (its patterns, lengths and lists written out here as the schema gives
# them), and the signed kit it names, with that kit's SHA-256.
manifest="$short/build/release/$kit_base.winget.yaml"
signed_kit="$short/build/release/${kit64%.exe}-signed.exe"
expected_key="LinkSetup_$(printf '%s' 'Zantor GmbH|Zantor Kit' | sha256sum | cut -c1-16)"
if /usr/bin/python3 - "$manifest" "$(sha256sum "$signed_kit" | cut -d' ' -f1)" "$(basename "$signed_kit")" \
     "$expected_key" >"$work/manifest.out" 2>&1 <<'PYTHON'
import re, sys, yaml
path, sha, kit, key = sys.argv[1:5]
m = yaml.safe_load(open(path, encoding="utf-8"))
problems = []
def need(ok, what):
    if not ok: problems.append(what)
for field in ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName", "License",
              "ShortDescription", "Installers", "ManifestType", "ManifestVersion"]:
    need(field in m, "required field missing: " + field)
text = lambda v: isinstance(v, str)
need(text(m.get("PackageIdentifier")) and len(m["PackageIdentifier"]) <= 128 and re.fullmatch(
    r'[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}', m["PackageIdentifier"]),
    "PackageIdentifier")
need(m.get("PackageIdentifier") == "ZantorGmbH.ZantorKit", "PackageIdentifier is <Publisher>.<Name>")
need(text(m.get("PackageVersion")) and re.fullmatch(r'[^\\/:*?"<>|\x01-\x1f]+', m["PackageVersion"]), "PackageVersion")
need(m.get("PackageVersion") == "3.2", "PackageVersion is the kit's Version=")
need(text(m.get("PackageLocale")) and len(m["PackageLocale"]) <= 20 and re.fullmatch(
    r'([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*', m["PackageLocale"]), "PackageLocale")
for field, low, high in [("Publisher", 2, 256), ("PackageName", 2, 256), ("License", 3, 512),
                         ("ShortDescription", 3, 256), ("ProductCode", 1, 255)]:
    need(text(m.get(field)) and low <= len(m[field]) <= high, field + " length")
need(m.get("Publisher") == "Zantor GmbH" and m.get("PackageName") == "Zantor Kit", "Publisher and PackageName")
need(m.get("InstallerType") in ["msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa",
                                "portable"] and m["InstallerType"] == "exe", "InstallerType")
need(m.get("Scope") == "machine", "Scope")
need(m.get("InstallerSwitches") == {"Silent": "/S", "SilentWithProgress": "/S", "Log": "/log=<LOGPATH>",
                                    "Repair": "/repair"}, "InstallerSwitches")
need(m.get("RepairBehavior") in ["modify", "uninstaller", "installer"] and m["RepairBehavior"] == "modify",
     "RepairBehavior")
responses = ["packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse", "missingDependency",
             "diskFull", "insufficientMemory", "invalidParameter", "noNetwork", "contactSupport",
             "rebootRequiredToFinish", "rebootRequiredForInstall", "rebootInitiated", "cancelledByUser",
             "alreadyInstalled", "downgrade", "blockedByPolicy", "systemNotSupported", "custom"]
codes = {c.get("InstallerReturnCode"): c.get("ReturnResponse") for c in m.get("ExpectedReturnCodes") or []}
need(all(r in responses for r in codes.values()), "ReturnResponse values")
need(codes == {1618: "installInProgress", 1638: "downgrade", 1639: "invalidParameter"}, "ExpectedReturnCodes")
need(m.get("ProductCode") == key, "ProductCode is the entry's key")
installers = m.get("Installers") or []
need(len(installers) == 1, "Installers: exactly one (the singleton schema's minItems and maxItems)")
for i in installers:
    for field in ["Architecture", "InstallerUrl", "InstallerSha256"]:
        need(field in i, "installer field missing: " + field)
    need(i.get("Architecture") in ["x86", "x64", "arm", "arm64", "neutral"] and i["Architecture"] == "x64",
         "Architecture")
    url = i.get("InstallerUrl", "")
    need(len(url) <= 2048 and re.fullmatch(r'([Hh][Tt][Tt][Pp][Ss]?)://.+', url) and url.endswith("/" + kit),
         "InstallerUrl names the signed kit: " + url)
    need(re.fullmatch(r'[A-Fa-f0-9]{64}', str(i.get("InstallerSha256", ""))) and
         str(i["InstallerSha256"]).lower() == sha, "InstallerSha256 is the signed kit's")
need(m.get("ManifestType") == "singleton", "ManifestType")
need(m.get("ManifestVersion") == "1.7.0", "ManifestVersion")
print("\n".join(problems))
sys.exit(1 if problems else 0)
PYTHON
then
  ok "the package manager's manifest holds every required field, as the schema allows, for the signed kit"
else
  fail "the package manager's manifest:"; sed 's/^/    /' "$work/manifest.out"; sed 's/^/    | /' "$manifest"
fi
osslsigncode remove-signature -in "$short/build/release/${kit64%.exe}-signed.exe" -out "$work/kit-stripped.exe" >>"$output" 2>&1
cmp -s "$work/kit-stripped.exe" "$short/build/release/$kit64" &&
  ok "removing the one-file kit's signature gives it back byte for byte" ||
  fail "the one-file kit without its signature differs from the unsigned one"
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
if (cd "$kit" && wine64_exe LinkSetup.exe '/pack=C:\new\folder\from-signed.exe' </dev/null >"$work/pack.out" 2>&1); then
  from_signed="$WINEPREFIX/drive_c/new/folder/from-signed.exe"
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

# The manifest names the product the program registers: a kit whose name
# and publisher are Chinese (a publisher longer than an identifier's part,
# cut by characters, not bytes), and one that gives a key twice (the run
# takes the last one; /check warns, so it packs with --allow-warnings).
# Each manifest is read back against what the packed 64-bit kit itself
# says of its kit (/list /json).
identity_kit() {  # DIR SCRIPT-HEAD: a kit folder with the sample's files
  mkdir -p "$1/CFG" "$1/DLL" && cp "$top/kit/sample/DLL/"* "$1/DLL/"
  { printf '%s' "$2"; cat "$top/kit/CFG/Link_Info.ini"; } >"$1/CFG/Link_Info.ini"
}
identity_kit "$work/Chinese" $'[KIT_BEGIN]\r\nName=Zantor 8051 \xe8\xb0\x83\xe8\xaf\x95\xe5\x99\xa8\r\nPublisher=\xe6\xb3\xbd\xe5\xae\x89\xe6\x89\x98\xe7\x94\xb5\xe5\xad\x90\xe7\xa7\x91\xe6\x8a\x80\xe6\x9c\x89\xe9\x99\x90\xe5\x85\xac\xe5\x8f\xb8\xe5\x8c\x97\xe4\xba\xac\xe5\x88\x86\xe9\x83\xa8\r\nVersion=5.1\r\n[KIT_END]\r\n'
identity_kit "$work/Twice" $'[KIT_BEGIN]\r\nName=First Name\r\nPublisher=Zantor\r\nName=Second Name\r\nVersion=1.0\r\nVersion=2.0\r\n[KIT_END]\r\n'
for case in Chinese Twice; do
  allow=()
  [ "$case" = Twice ] && allow=(--allow-warnings)
  if ! (cd "$short" && scripts/package.sh --kit "$work/$case" "${allow[@]}" >"$work/$case.out" 2>&1); then
    fail "the kit $case did not pack:"; sed 's/^/    /' "$work/$case.out"; continue
  fi
  manifest="$(ls "$short/build/release/"*.winget.yaml 2>/dev/null | head -n 1)"
  packed="$(ls "$short/build/release/"*-windows-x64.exe 2>/dev/null | head -n 1)"
  asked="$WINEPREFIX/drive_c/asked-$case"
  mkdir -p "$asked" && cp "$packed" "$asked/kit.exe"
  (cd "$asked" && wine64_exe kit.exe /list /json </dev/null >"$work/$case.json" 2>/dev/null) || true
  if [ -n "$manifest" ] && /usr/bin/python3 - "$manifest" "$work/$case.json" "$case" >"$work/$case.check" 2>&1 <<'PYTHON'
import json, re, sys, yaml
manifest, answer, case = sys.argv[1:4]
m = yaml.safe_load(open(manifest, encoding="utf-8"))  # not UTF-8: this fails
kit = json.loads(open(answer, encoding="utf-8").read())
problems = []
def need(ok, what):
    if not ok: problems.append(what)
need(m.get("PackageName") == kit["kit"]["name"], "PackageName %r, the program says %r" % (m.get("PackageName"), kit["kit"]["name"]))
need(m.get("Publisher") == kit["kit"]["publisher"], "Publisher %r" % m.get("Publisher"))
need(m.get("PackageVersion") == kit["kit"]["version"], "PackageVersion %r" % m.get("PackageVersion"))
need(m.get("ProductCode") == kit["entryKey"].split("\\")[-1], "ProductCode %r, the entry %r" % (m.get("ProductCode"), kit["entryKey"]))
identifier = m.get("PackageIdentifier", "")
need(re.fullmatch(r'[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}', identifier),
     "PackageIdentifier %r" % identifier)
if case == "Twice":
    need(kit["kit"]["name"] == "Second Name" and kit["kit"]["version"] == "2.0", "the program takes the last value")
else:
    need(identifier.split(".")[0] == kit["kit"]["publisher"][:32], "the publisher cut to 32 characters: %r" % identifier)
print("\n".join(problems))
sys.exit(1 if problems else 0)
PYTHON
  then
    ok "the kit $case packs, and its manifest names what the packed kit registers"
  else
    fail "the manifest of the kit $case:"; sed 's/^/    /' "$work/$case.check"; sed 's/^/    | /' "$manifest"
  fi
done
if grep -q 'Name= is given 2 times: the run takes the last one, "Second Name"' "$work/Twice.out"; then
  ok "packing shows the warning of a key given twice"
else
  fail "packing the kit with a key given twice said:"; sed 's/^/    /' "$work/Twice.out"
fi

[ "$failures" -eq 0 ] || { echo "release: $failures failed"; exit 1; }
echo "release: all passed"
