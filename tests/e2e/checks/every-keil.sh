# Every Keil on the machine: three Keils listed (C:\Keil_B and C:\Keil_MDK
# in the 64-bit uninstall list, which is read first, C:\Keil_v5 in the
# 32-bit one; C:\Keil_MDK is MDK only). /list shows each with its
# state; /list /json is one JSON document (read back with jq); /all installs
# into the two and leaves MDK alone, the entry listing both; /uninstall /all
# takes both out and the entry with them. Then in a real terminal (tmux) a
# plain install asks which Keil (the plain choice, C:\Keil_v5, is [2]), and
# the answer "1" installs into C:\Keil_B only. Sourced by run.sh; $1 is the 64-bit exe.
source "$here/checks/registration.sh"

# C:\Keil_v5 and C:\Keil_B from the sample, C:\Keil_MDK with no [C51], all
# three in the uninstall list.
three_keils() {
  fresh_keils
  rm -rf "$drive_c/Keil_MDK" && mkdir -p "$drive_c/Keil_MDK/C51/BIN"
  printf '[ARM]\r\nTDRV0=BIN\\ULP2CM3.DLL ("ULINK")\r\n' >"$drive_c/Keil_MDK/TOOLS.INI"
  printf 'MDK\r\n' >"$drive_c/Keil_MDK/C51/BIN/NOTE.TXT"
  local name folder
  for name in B MDK; do
    folder="C:\\Keil_$name"
    wine64_exe reg add "$registration_key\\Keil $name" /v DisplayName /d "Keil $name" /f >/dev/null 2>&1
    wine64_exe reg add "$registration_key\\Keil $name" /v InstallLocation /d "$folder" /f >/dev/null 2>&1
  done
}

remove_three_keils() {
  local name left
  for name in B MDK; do wine64_exe reg delete "$registration_key\\Keil $name" /f >/dev/null 2>&1; done
  for left in $(kit_entries); do wine64_exe reg delete "$registration_key\\$left" /f >/dev/null 2>&1; done
  unregister "$top/kit/sample/registry.reg"
  rm -rf "$drive_c/kit" "$drive_c/Keil_v5" "$drive_c/Keil_B" "$drive_c/Keil_MDK" "$drive_c/Program Files/LinkSetup"
}

has_driver() { grep -q '#ZANTOR51' "$drive_c/$1/TOOLS.INI" && [ -e "$drive_c/$1/C51/BIN/ZANTOR51.DLL" ]; }

check_main() {
  local exe="$1" failed=0 rc out="$scratch/every.out"
  three_keils
  make_kit "$exe" 2.1
  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe /list /lang=en </dev/null >"$out" 2>&1); rc=$?
  [ "$rc" = 0 ] && grep -q '^\[1\] C:\\Keil_B' "$out" && grep -q '^\[2\] C:\\Keil_MDK' "$out" &&
    grep -q 'cannot take the driver: an entry of the link section finds no place' "$out" ||
    { echo "    /list (exit $rc):"; sed 's/^/      /' "$out"; failed=1; }

  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe /list /json </dev/null >"$out" 2>/dev/null); rc=$?
  local takers
  takers="$(tr -d '\r' <"$out" | jq -r '[.keils[] | select(.canTakeDriver) | .folder] | join(",")' 2>&1)"
  [ "$rc" = 0 ] && [ "$takers" = 'C:\Keil_B,C:\Keil_v5' ] &&
    [ "$(tr -d '\r' <"$out" | jq -r '.keils[1].whyNot')" = no-place ] ||
    { echo "    /list /json (exit $rc) gives \"$takers\":"; sed 's/^/      /' "$out"; failed=1; }

  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe /S /all /lang=en </dev/null >"$out" 2>&1); rc=$?
  [ "$rc" = 0 ] && has_driver Keil_v5 && has_driver Keil_B && ! has_driver Keil_MDK &&
    grep -q '^done: C:\\Keil_B, C:\\Keil_v5' "$out" ||
    { echo "    /all (exit $rc):"; sed 's/^/      /' "$out"; failed=1; }
  local key
  key="$(kit_entries)"
  [ "$(entry_value "$key" LinkSetupRoots)" = 'C:\Keil_B|2.1\0C:\Keil_v5|2.1' ] ||
    { echo "    /all lists \"$(entry_value "$key" LinkSetupRoots)\""; failed=1; }
  cmp -s "$drive_c/Keil_MDK/TOOLS.INI" <(printf '[ARM]\r\nTDRV0=BIN\\ULP2CM3.DLL ("ULINK")\r\n') ||
    { echo "    /all changed the MDK folder"; failed=1; }

  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe /S /uninstall /all </dev/null >"$out" 2>&1); rc=$?
  [ "$rc" = 0 ] && ! has_driver Keil_v5 && ! has_driver Keil_B && [ -z "$(kit_entries)" ] ||
    { echo "    /uninstall /all (exit $rc):"; sed 's/^/      /' "$out"; failed=1; }

  # A person at a terminal is asked, and answers 1.
  local socket="linksetup-e2e-every-$$" screen="$scratch/every.screen" i
  LANG=C.UTF-8 tmux -L "$socket" -f /dev/null new-session -d -x 120 -y 60 \
    "cd '$drive_c/kit' && '$WINE_LOADER64' LinkSetup.exe /lang=en; sleep 60"
  for i in $(seq 150); do
    tmux -L "$socket" capture-pane -p -S -60 >"$screen" 2>/dev/null
    grep -q "Which one?" "$screen" && break
    sleep 0.2
  done
  grep -q 'Enter for \[2\]' "$screen" || { echo "    the question:"; sed 's/^/      | /' "$screen"; failed=1; }
  tmux -L "$socket" send-keys 1 Enter 2>/dev/null
  for i in $(seq 150); do
    tmux -L "$socket" capture-pane -p -S -60 >"$screen" 2>/dev/null
    grep -q "Press any key" "$screen" && break
    sleep 0.2
  done
  tmux -L "$socket" send-keys Enter 2>/dev/null
  tmux -L "$socket" kill-server 2>/dev/null
  has_driver Keil_B && ! has_driver Keil_v5 ||
    { echo "    the answer 1 did not install into C:\\Keil_B alone:"; sed 's/^/      | /' "$screen"; failed=1; }

  [ "$failed" = 0 ] && echo "    /list, /list /json, /all and /uninstall /all over three Keils; the question answered in a terminal"
  remove_three_keils
  return $failed
}
