# Reproducible release zips: what scripts/package.sh and scripts/sign.sh
# share. Source it.
#
#   pack_zip STAGE ZIP EPOCH   packs the folder STAGE into ZIP so that the same
#                              files give the same bytes on any machine, in any
#                              folder, time zone and umask: every time set to
#                              EPOCH, modes 0644 and 0755 (folders and the exe),
#                              names sorted, no extra fields, empty folders kept
#   sum_zip FILE               puts FILE's SHA-256 into SHA256SUMS beside it, in
#                              place of an older line for the same name
#   test_certificate DIR       a throwaway code-signing certificate for the
#                              checks: DIR/cert.pem, DIR/key.pem, DIR/cert.pfx
#                              and its password in DIR/password
#   write_manifest FILE NAME PUBLISHER VERSION KEY KIT
#                              the Windows package manager's manifest of the
#                              named kit's one-file kit KIT (its SHA-256 in it),
#                              singleton format, ManifestVersion 1.7.0; NAME,
#                              PUBLISHER, VERSION and its entry's key KEY as the
#                              program reads the kit (/list /json)
#   manifest_signed EXE SIGNED the manifests beside EXE that name it name its
#                              signed form SIGNED instead, with that file's SHA-256

pack_zip() {
  local stage="$1" zip_file="$2" epoch="$3"
  (
    cd "$stage"
    find . -type d -exec chmod 0755 {} +
    find . -type f -exec chmod 0644 {} +
    find . -type f -name '*.exe' -exec chmod 0755 {} +
    # Files first, then folders, deepest first: touching a file would change
    # its folder's time again.
    find . -type f -print0 | xargs -0 touch -h -d "@$epoch"
    find . -depth -type d -print0 | xargs -0 touch -h -d "@$epoch"
    rm -f "$zip_file"
    # Info-ZIP stores local times and ignores SOURCE_DATE_EPOCH. Folders are
    # named too (an empty DLL/ stays); no -r, so each name is one entry.
    find . -mindepth 1 \( -type d -printf '%P/\n' -o -type f -printf '%P\n' \) | LC_ALL=C sort |
      TZ=UTC zip -q -X -@ "$zip_file"
  )
}

sum_zip() {
  local zip_file="$1" folder name sums
  folder="$(cd "$(dirname "$zip_file")" && pwd)"
  name="$(basename "$zip_file")"
  sums="$folder/SHA256SUMS"
  touch "$sums"
  { grep -v "  $name\$" "$sums" || true; (cd "$folder" && sha256sum "$name"); } | LC_ALL=C sort -k2 > "$sums.new"
  mv "$sums.new" "$sums"
}

test_certificate() {
  local certs="$1"
  mkdir -p "$certs"
  printf 'throwaway-%s-%s-secret\n' "$RANDOM" "$RANDOM" > "$certs/password"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$certs/key.pem" -out "$certs/cert.pem" -days 30 \
    -subj "/CN=LinkSetup Release Check" -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 &&
    openssl pkcs12 -export -inkey "$certs/key.pem" -in "$certs/cert.pem" -out "$certs/cert.pfx" \
      -passout "file:$certs/password" >/dev/null 2>&1
}

# A text as a YAML double-quoted scalar.
yaml_text() {
  local text="$1"
  text="${text//\\/\\\\}"
  text="${text//\"/\\\"}"
  printf '"%s"' "$text"
}

# One part of a package identifier: what the schema allows in it (no dot,
# blank, \ / : * ? " < > | or control character), at most 32 characters
# (characters, not bytes: a Chinese name stays UTF-8).
identifier_part() {
  local part
  part="$(printf '%s' "$1" | LC_ALL=C sed 's#[].[:space:]\\/:*?"<>|[:cntrl:][]##g')"
  part="$(printf '%s' "$part" | python3 -c 'import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode("utf-8", "replace")[:32].encode("utf-8"))')"
  printf '%s' "${part:-$2}"
}

# Where the vendor publishes the kits: a placeholder until they say.
manifest_url_base="https://downloads.example.com/FILL-IN"

write_manifest() {
  local manifest="$1" name="$2" publisher="$3" version="$4" key="$5" kit_file="$6"
  local sha
  sha="$(sha256sum "$kit_file" | cut -d' ' -f1 | tr 'a-f' 'A-F')"
  {
    echo "# The Windows package manager's manifest of this kit (winget; singleton format,"
    echo "# which holds one installer: the 64-bit one-file kit). Before you submit it, fill"
    echo "# in License, ShortDescription if you like, and InstallerUrl: where the signed kit"
    echo "# is published. scripts/sign.sh writes the signed kit's SHA-256 here."
    echo "PackageIdentifier: $(yaml_text "$(identifier_part "$publisher" Publisher).$(identifier_part "$name" Kit)")"
    echo "PackageVersion: $(yaml_text "$version")"
    echo "PackageLocale: en-US"
    echo "Publisher: $(yaml_text "${publisher:-FILL IN: the publisher}")"
    echo "PackageName: $(yaml_text "$name")"
    echo "License: $(yaml_text "FILL IN: the driver's license")"
    echo "ShortDescription: $(yaml_text "$name: the driver for Keil C51")"
    echo "InstallerType: exe"
    echo "Scope: machine"
    echo "InstallerSwitches:"
    echo "  Silent: /S"
    echo "  SilentWithProgress: /S"
    echo "  Log: /log=<LOGPATH>"
    echo "  Repair: /repair"
    echo "RepairBehavior: modify"
    echo "ExpectedReturnCodes:"
    echo "  - InstallerReturnCode: 1618"
    echo "    ReturnResponse: installInProgress"
    echo "  - InstallerReturnCode: 1638"
    echo "    ReturnResponse: downgrade"
    echo "  - InstallerReturnCode: 1639"
    echo "    ReturnResponse: invalidParameter"
    echo "ProductCode: $(yaml_text "$key")"
    echo "Installers:"
    echo "  - Architecture: x64"
    echo "    InstallerUrl: $(yaml_text "$manifest_url_base/$(basename "$kit_file")")"
    echo "    InstallerSha256: $sha"
    echo "ManifestType: singleton"
    echo "ManifestVersion: 1.7.0"
  } >"$manifest"
}

manifest_signed() {
  local exe="$1" signed="$2" folder manifest sha
  folder="$(dirname "$exe")"
  sha="$(sha256sum "$signed" | cut -d' ' -f1 | tr 'a-f' 'A-F')"
  for manifest in "$folder"/*.winget.yaml; do
    [ -f "$manifest" ] || continue
    grep -qF "/$(basename "$exe")\"" "$manifest" || continue
    awk -v from="/$(basename "$exe")\"" -v to="/$(basename "$signed")\"" -v sha="$sha" '
      index($0, "InstallerUrl:") && (at = index($0, from)) {
        $0 = substr($0, 1, at - 1) to substr($0, at + length(from)); named = 1
      }
      named && /^ *InstallerSha256:/ { sub(/InstallerSha256: .*/, "InstallerSha256: " sha); named = 0 }
      { print }' "$manifest" >"$manifest.new" && mv "$manifest.new" "$manifest"
  done
}
