# An elevated run acts only on what it checked. Links made from Linux (Wine
# shows them as reparse points) at each place a standard user could put one:
# C51, the kit's DLL, the lock's name, the log's name and a folder on the
# log's way; each is refused, or held, and nothing in C:\Protected (where
# they lead) is written or deleted. Then the race: a watcher exchanges
# C51\BIN for a link the moment the run opens it (the 1st, 2nd, ... open),
# and still nothing lands outside. Sourced by run.sh; $1 is the 64-bit exe.

links_kit() {
  local kit="$drive_c/linkkit"
  rm -rf "$kit" "$drive_c/Keil_v5" "$drive_c/Keil_v5"* "$drive_c/Protected" "$drive_c/Secret"
  mkdir -p "$kit/CFG" "$kit/DLL" "$drive_c/Protected/C51/BIN" "$drive_c/Secret"
  printf '[LINK_BEGIN]\r\nTDRV9=BIN\\ZANTOR51.DLL ("Zantor 8051") #ZANTOR51\r\n[LINK_END]\r\n' >"$kit/CFG/Link_Info.ini"
  cp "$top/kit/sample/DLL/"* "$kit/DLL/"
  cp "$1" "$kit/LinkSetup.exe"
  cp -r "$top/kit/sample/Keil_v5" "$drive_c/"
  cp "$top/kit/sample/Keil_v5/TOOLS.INI" "$drive_c/Protected/TOOLS.INI"
  printf 'planted' >"$drive_c/Protected/TOOLS.INI.linksetup-lock"
  printf 'protected' >"$drive_c/Protected/C51/BIN/ZANTOR51.DLL"
  printf 'secret' >"$drive_c/Secret/ZANTOR51.DLL"
}

# Every file of C:\Protected with its hash, and the names in it.
links_outside() {
  (cd "$drive_c/Protected" && find . | sort && find . -type f -exec sha256sum {} + | sort)
}

# Runs the kit's program in its folder; its output in $scratch/links.out.
links_run() {
  (cd "$drive_c/linkkit" && wine64_exe LinkSetup.exe "$@" </dev/null >"$scratch/links.out" 2>&1)
}

check_main() {
  local exe="$1" failed=0 rc before place link target want said n
  wine64_exe regedit /S "$(win_path "$top/kit/sample/registry.reg")" >/dev/null 2>&1

  # place | link (below C:\) | its target | exit code | what the run says | arguments
  while IFS='|' read -r place link target want said args; do
    links_kit "$exe"
    before="$(links_outside)"
    rm -rf "${drive_c:?}/$link"
    ln -s "$target" "$drive_c/$link"
    # Exit codes in their low 8 bits, as Linux sees them (1618 as 82).
    # shellcheck disable=SC2086  # the arguments are words
    links_run /S /lang=en $args; rc=$?
    if [ "$rc" != "$want" ] || ! grep -qF "$said" "$scratch/links.out"; then
      echo "    $place: exit $rc (want $want), or not said: $said"; sed 's/^/      /' "$scratch/links.out"; failed=1
    fi
    [ "$before" = "$(links_outside)" ] || { echo "    $place: C:\\Protected changed"; failed=1; }
    grep -q secret "$drive_c/Keil_v5/C51/BIN/ZANTOR51.DLL" 2>/dev/null &&
      { echo "    $place: the secret file was copied into C51\\BIN"; failed=1; }
    [ "$failed" = 0 ] && echo "    a link at $place: exit $rc, nothing outside written"
  done <<'EOF'
C51|Keil_v5/C51|../Protected/C51|1|A link in the Keil folder points elsewhere, for safety nothing was written: C:\Keil_v5\C51|
the kit's DLL|linkkit/DLL|../Secret|1|is a link|
the lock's name|Keil_v5/TOOLS.INI.linksetup-lock|../Protected/TOOLS.INI.linksetup-lock|82|TOOLS.INI is in use by another installer|
the log's name|linkkit/run.log|../Protected/TOOLS.INI|0|a link stands at that name or on its way|/log=run.log
a folder on the log's way|linkkit/logs|../Protected|0|a link stands at that name or on its way|/log=logs\run.log
EOF

  # The race: C51\BIN exchanged for a link at the n-th time anything opens
  # it or a file in it, while the run works.
  cat >"$scratch/watch.py" <<'EOF'
import ctypes, os, struct, sys
folder, target, nth = sys.argv[1], sys.argv[2], int(sys.argv[3])
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init()
if fd < 0 or libc.inotify_add_watch(fd, folder.encode(), 0x20) < 0:  # IN_OPEN
    sys.exit(2)
open(sys.argv[4], "w").close()  # watching
seen = 0
while seen < nth:
    data = os.read(fd, 65536)
    offset = 0
    while offset < len(data) and seen < nth:
        _, _, _, length = struct.unpack_from("iIII", data, offset)
        offset += 16 + length
        seen += 1
os.rename(folder, folder + ".moved-away")
os.symlink(target, folder)
print("exchanged at open", seen)
EOF
  for n in 1 2 3 4 6; do
    links_kit "$exe"
    before="$(links_outside)"
    rm -f "$scratch/watching"
    python3 "$scratch/watch.py" "$drive_c/Keil_v5/C51/BIN" ../../Protected/C51/BIN "$n" "$scratch/watching" \
      >"$scratch/watch.out" 2>&1 &
    local watcher=$!
    for _ in $(seq 50); do [ -e "$scratch/watching" ] && break; sleep 0.1; done
    links_run /S /lang=en; rc=$?
    sleep 0.5
    kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null
    [ "$before" = "$(links_outside)" ] ||
      { echo "    race at open $n: C:\\Protected changed (exit $rc)"; sed 's/^/      /' "$scratch/links.out"; failed=1; }
    if [ "$rc" != 0 ] && ! grep -qE 'points elsewhere|failed|Failed' "$scratch/links.out"; then
      echo "    race at open $n: exit $rc without a reason"; sed 's/^/      /' "$scratch/links.out"; failed=1
    fi
    echo "    race at open $n: exit $rc, $(cat "$scratch/watch.out" 2>/dev/null || echo 'not exchanged'), nothing outside written"
    grep -iE 'elsewhere|failed' "$scratch/links.out" | head -2 | sed 's/^/      /'
  done

  unregister "$top/kit/sample/registry.reg"
  rm -rf "$drive_c/linkkit" "$drive_c/Keil_v5" "$drive_c/Keil_v5"* "$drive_c/Protected" "$drive_c/Secret"
  return $failed
}
