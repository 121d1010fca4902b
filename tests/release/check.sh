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
#  - the package manager's manifests of the kit (multi-file, 1.10.0), read
#    back with a YAML parser and validated against its published schemas:
#    both kits, each with the SHA-256 of its file (the signed one's written
#    anew by scripts/sign.sh), the switches, the codes, the entry; a kit named
#    in Chinese (packed, signed, installed with the package manager's quoted
#    log switch: its entry is AppsAndFeaturesEntries, value for value) and one
#    that gives a key twice: each names what the packed kit says it registers.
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
# The package manager's manifests, read back with a YAML parser and
# validated against its published JSON schemas 1.10.0; their values: the
# kit's identity, the switches, the return codes, both kits (each its URL
# and the SHA-256 of that file in build/release: the signed 64-bit one), and
# the Apps & features entry.
schemas="$top/tests/release/winget-schemas/1.10.0"
expected_key="LinkSetup_$(printf '%s' 'Zantor GmbH|Zantor Kit' | sha256sum | cut -c1-16)"
# check_manifests FOLDER KEY [ENTRY-VALUES]: the four files and their values;
# ENTRY-VALUES (DisplayName, Publisher, DisplayVersion and the key, one per
# line) is what the kit wrote into the uninstall entry under Wine.
check_manifests() {
  /usr/bin/python3 - "$1" "$schemas" "$short/build/release" "$2" "${3:-}" <<'PYTHON'
import hashlib, json, os, re, sys, yaml, jsonschema
folder, schemas, release, key, entry = sys.argv[1:6]
problems = []
def need(ok, what):
    if not ok: problems.append(what)
files = sorted(os.listdir(folder))
identifier = next((f[:-5] for f in files if f.endswith(".yaml") and f.count(".") == 2), None)
need(identifier is not None, "no version manifest in " + folder + ": " + " ".join(files))
if identifier is None:
    print("\n".join(problems)); sys.exit(1)
kinds = {"version": identifier + ".yaml", "installer": identifier + ".installer.yaml",
         "defaultLocale": identifier + ".locale.en-US.yaml", "locale": identifier + ".locale.zh-CN.yaml"}
need(sorted(kinds.values()) == files, "the folder holds " + " ".join(files))
m = {}
for kind, name in kinds.items():
    if name not in files: continue
    m[kind] = yaml.safe_load(open(os.path.join(folder, name), encoding="utf-8"))
    schema = json.load(open(os.path.join(schemas, "manifest.%s.1.10.0.json" % kind)))
    for error in jsonschema.Draft7Validator(schema).iter_errors(m[kind]):
        problems.append("%s: %s at %s" % (name, error.message, "/".join(map(str, error.path))))
    need(m[kind].get("ManifestType") == kind and m[kind].get("ManifestVersion") == "1.10.0", name + ": its type")
    need(m[kind].get("PackageIdentifier") == identifier, name + ": the identifier")
parts = identifier.split(".")
need(os.path.normpath(folder).split(os.sep)[-(len(parts) + 2):] ==
     [identifier[0].lower()] + parts + [m["version"]["PackageVersion"]], "the folder's layout: " + folder)
i = m.get("installer", {})
need(i.get("ProductCode") == key, "ProductCode %r is the entry's key %r" % (i.get("ProductCode"), key))
need(i.get("InstallerSwitches") == {"Silent": "/S", "SilentWithProgress": "/S", "Log": '/log="<LOGPATH>"',
                                    "Repair": "/repair"}, "InstallerSwitches %r" % i.get("InstallerSwitches"))
need(i.get("ElevationRequirement") == "elevatesSelf" and i.get("UpgradeBehavior") == "install", "elevation, upgrade")
codes = {c["InstallerReturnCode"]: c["ReturnResponse"] for c in i.get("ExpectedReturnCodes") or []}
need(codes == {1618: "installInProgress", 1638: "downgrade", 1639: "invalidParameter"}, "ExpectedReturnCodes")
d = m.get("defaultLocale", {})
apps = i.get("AppsAndFeaturesEntries") or []
need(apps == [{k: v for k, v in (("DisplayName", d.get("PackageName")), ("Publisher", d.get("Publisher")),
                                 ("DisplayVersion", m["version"]["PackageVersion"]), ("ProductCode", key)) if v}],
     "AppsAndFeaturesEntries %r" % apps)
if entry:
    wrote = dict(zip(["DisplayName", "Publisher", "DisplayVersion", "ProductCode"], open(entry, encoding="utf-8").read().split("\n")))
    need(apps and apps[0] == wrote, "the entry the kit wrote %r is not AppsAndFeaturesEntries %r" % (wrote, apps))
arches = {x.get("Architecture"): x for x in i.get("Installers") or []}
need(sorted(arches) == ["x64", "x86"], "the installers: %r" % sorted(arches))
for arch, x in arches.items():
    name = x.get("InstallerUrl", "").rsplit("/", 1)[-1]
    path = os.path.join(release, name)
    need(name.endswith("-windows-%s.exe" % ("x86" if arch == "x86" else "x64")) or
         name.endswith("-windows-%s-signed.exe" % arch), arch + ": InstallerUrl names " + name)
    if os.path.exists(path):
        need(str(x.get("InstallerSha256")).lower() == hashlib.sha256(open(path, "rb").read()).hexdigest(),
             arch + ": InstallerSha256 is not that of " + name)
    else:
        problems.append(arch + ": " + name + " is not in build/release")
z = m.get("locale", {})
need(z.get("PackageName") == d.get("PackageName") and z.get("Publisher") == d.get("Publisher"), "zh-CN: name, publisher")
need(i.get("InstallationMetadata", {}).get("DefaultInstallLocation") == "%ProgramFiles%\\LinkSetup\\" + key,
     "InstallationMetadata")
print("\n".join(problems))
sys.exit(1 if problems else 0)
PYTHON
}
manifests="$short/build/release/manifests/z/ZantorGmbH/ZantorKit/3.2"
if check_manifests "$manifests" "$expected_key" >"$work/manifest.out" 2>&1 &&
   grep -q "/${kit64%.exe}-signed.exe\"" "$manifests/ZantorGmbH.ZantorKit.installer.yaml"; then
  ok "the package manager's four manifests validate against its schemas 1.10.0, and name both kits (the signed one signed)"
else
  fail "the package manager's manifests:"; sed 's/^/    /' "$work/manifest.out"
  for file in "$manifests"/*; do sed "s|^|    $(basename "$file") |" "$file"; done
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

# The manifests name the product the program registers: a kit whose name
# and publisher are Chinese (a publisher longer than 32 bytes, cut by
# characters), packed, both kits signed, and installed under Wine as the
# package manager runs it (its log switch quoted, into a folder with a
# blank): the entry it writes is the manifests' AppsAndFeaturesEntries, value
# for value; and a kit that gives a key twice (the run takes the last one;
# /check warns, so it packs with --allow-warnings). Each manifest is read
# back against what the packed 64-bit kit itself says of its kit.
identity_kit() {  # DIR SCRIPT-HEAD: a kit folder with the sample's files
  mkdir -p "$1/CFG" "$1/DLL" && cp "$top/kit/sample/DLL/"* "$1/DLL/"
  { printf '%s' "$2"; cat "$top/kit/CFG/Link_Info.ini"; } >"$1/CFG/Link_Info.ini"
}
# The values of an uninstall entry under Wine, one per line (regedit
# exports UTF-16: Chinese survives any code page).
entry_values() {  # KEY NAME...
  local key="$1"; shift
  rm -f "$WINEPREFIX/drive_c/entry.reg"
  wine64_exe regedit /E 'C:\entry.reg' "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" \
    >/dev/null 2>&1
  /usr/bin/python3 - "$WINEPREFIX/drive_c/entry.reg" "$key" "$@" <<'PYTHON'
import re, sys
path, key, names = sys.argv[1], sys.argv[2], sys.argv[3:]
try:
    text = open(path, "rb").read().decode("utf-16")
except OSError:
    sys.exit(1)
values = {}
for name, value in re.findall(r'^"([^"]+)"="((?:[^"\\]|\\.)*)"', text, re.M):
    values[name] = re.sub(r'\\(.)', r'\1', value)
values["ProductCode"] = key
sys.stdout.buffer.write("\n".join(values.get(n, "") for n in names).encode("utf-8"))
PYTHON
}
identity_kit "$work/Chinese" $'[KIT_BEGIN]\r\nName=Zantor 8051 \xe8\xb0\x83\xe8\xaf\x95\xe5\x99\xa8\r\nPublisher=\xe6\xb3\xbd\xe5\xae\x89\xe6\x89\x98\xe7\x94\xb5\xe5\xad\x90\xe7\xa7\x91\xe6\x8a\x80\xe6\x9c\x89\xe9\x99\x90\xe5\x85\xac\xe5\x8f\xb8\xe5\x8c\x97\xe4\xba\xac\xe5\x88\x86\xe9\x83\xa8\r\nVersion=5.1\r\n[KIT_END]\r\n'
identity_kit "$work/Twice" $'[KIT_BEGIN]\r\nName=First Name\r\nPublisher=Zantor\r\nName=Second Name\r\nVersion=1.0\r\nVersion=2.0\r\n[KIT_END]\r\n'
for case in Chinese Twice; do
  allow=()
  [ "$case" = Twice ] && allow=(--allow-warnings)
  if ! (cd "$short" && scripts/package.sh --kit "$work/$case" "${allow[@]}" >"$work/$case.out" 2>&1); then
    fail "the kit $case did not pack:"; sed 's/^/    /' "$work/$case.out"; continue
  fi
  folder="$(find "$short/build/release/manifests" -name '*.installer.yaml' -printf '%h\n' | head -n 1)"
  packed=("$short/build/release/"*-windows-x86.exe "$short/build/release/"*-windows-x64.exe)
  asked="$WINEPREFIX/drive_c/asked-$case"
  mkdir -p "$asked" && cp "${packed[1]}" "$asked/kit.exe"
  (cd "$asked" && wine64_exe kit.exe /list /json </dev/null >"$work/$case.json" 2>/dev/null) || true
  key="$(tr -d '\r' <"$work/$case.json" | jq -r '.entryKey | split("\\") | last')"
  entry=""
  if [ "$case" = Chinese ]; then
    # Both kits signed; the signed 64-bit one installed as the package manager starts it.
    for exe in "${packed[@]}"; do sign "$short" "$(basename "$exe")" "$certs/password" || fail "signing $(basename "$exe")"; done
    signed="${packed[1]%.exe}-signed.exe"
    mkdir -p "$WINEPREFIX/drive_c/Log Dir" && rm -f "$WINEPREFIX/drive_c/Log Dir/x.log"
    cp "$signed" "$asked/signed.exe"
    printf 'cd /d C:\\asked-Chinese\r\nsigned.exe /S /log="C:\\Log Dir\\x.log"\r\n' >"$WINEPREFIX/drive_c/winget.bat"
    if wine64_exe cmd /c 'C:\winget.bat' </dev/null >"$work/winget.out" 2>&1 &&
       grep -q 'exit code 0' "$WINEPREFIX/drive_c/Log Dir/x.log" 2>/dev/null; then
      ok "an install with /log=\"C:\\Log Dir\\x.log\", as the package manager passes it, writes that log and exits 0"
    else
      fail "the install with the quoted log switch:"; sed 's/^/    /' "$work/winget.out"
    fi
    entry_values "$key" DisplayName Publisher DisplayVersion ProductCode >"$work/entry.txt" || fail "no entry $key"
    entry="$work/entry.txt"
    (cd "$asked" && wine64_exe signed.exe /S /uninstall </dev/null >/dev/null 2>&1) || fail "the Chinese kit's uninstall"
  fi
  if [ -n "$folder" ] && check_manifests "$folder" "$key" "$entry" >"$work/$case.check" 2>&1 &&
     /usr/bin/python3 - "$folder" "$work/$case.json" "$case" >>"$work/$case.check" 2>&1 <<'PYTHON'
import json, os, sys, yaml
folder, answer, case = sys.argv[1:4]
name = next(f for f in os.listdir(folder) if f.endswith(".locale.en-US.yaml"))
m = yaml.safe_load(open(os.path.join(folder, name), encoding="utf-8"))  # not UTF-8: this fails
kit = json.loads(open(answer, encoding="utf-8").read())["kit"]
problems = []
def need(ok, what):
    if not ok: problems.append(what)
need(m["PackageName"] == kit["name"] and m["Publisher"] == kit["publisher"] and m["PackageVersion"] == kit["version"],
     "the manifest names %r %r %r, the program %r" % (m["PackageName"], m["Publisher"], m["PackageVersion"], kit))
if case == "Twice":
    need(kit["name"] == "Second Name" and kit["version"] == "2.0", "the program takes the last value")
else:
    need(m["PackageIdentifier"].split(".")[0] == kit["publisher"][:32], "the publisher cut: " + m["PackageIdentifier"])
print("\n".join(problems))
sys.exit(1 if problems else 0)
PYTHON
  then
    ok "the kit $case packs, and its manifests validate and name what the packed kit registers"
  else
    fail "the manifests of the kit $case:"; sed 's/^/    /' "$work/$case.check"
    [ -n "$folder" ] && for file in "$folder"/*; do sed "s|^|    $(basename "$file") |" "$file"; done
  fi
done
if grep -q 'Name= is given 2 times: the run takes the last one, "Second Name"' "$work/Twice.out"; then
  ok "packing shows the warning of a key given twice"
else
  fail "packing the kit with a key given twice said:"; sed 's/^/    /' "$work/Twice.out"
fi

[ "$failures" -eq 0 ] || { echo "release: $failures failed"; exit 1; }
echo "release: all passed"
