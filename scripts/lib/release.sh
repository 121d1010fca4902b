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
#   manifest_write RELEASE KIT.JSON SCRIPT X86-KIT X64-KIT
#                              the Windows package manager's manifests of the
#                              named kit (multi-file, 1.10.0) below
#                              RELEASE/manifests, from the program's reading of
#                              the kit KIT.JSON (/list /json); prints the folder
#   manifest_signed RELEASE EXE SIGNED
#                              the installer manifests below RELEASE that name
#                              EXE name its signed form SIGNED instead, with
#                              that file's SHA-256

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

# The package manager's manifests of a named kit (scripts/lib/manifest.py).
manifest_write() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/manifest.py" write "$@"; }
manifest_signed() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/manifest.py" signed "$@"; }
