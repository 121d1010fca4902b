# Every Keil on the machine: three Keils listed (C:\Keil_B and C:\Keil_MDK
# in the 64-bit uninstall list, which is read first, C:\Keil_v5 in the
# 32-bit one; C:\Keil_MDK is MDK only). /list shows each with its
# state; /list /json is one JSON document (read back with jq); /all installs
# into the two and leaves MDK alone, the entry listing both, the kit's banner
# once before the first folder and its closing text once after the last;
# /uninstall /all takes both out and the entry with them. With C:\Keil_v5's
# TOOLS.INI held by another run, /all waits once, installs into C:\Keil_B,
# says no closing text and exits 1618. Then in a real terminal (tmux) a
# plain install asks which Keil (the plain choice, C:\Keil_v5, is [2]), and
# the answer "1" installs into C:\Keil_B only; the question comes after the banner. Sourced by run.sh; $1 is the 64-bit exe.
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
  # The banner once, before the first copy; the closing text once, after the last.
  local order
  order="$(tr -d '\r' <"$out" | grep -n -e 'driver setup$' -e '^copy ' -e '^Done\. Restart' | cut -d: -f2- |
           sed -e 's/^copy .*/copy/' -e 's/.*driver setup$/banner/' -e 's/^Done\..*/closing/' | tr '\n' ' ')"
  [ "$order" = "banner copy copy closing " ] ||
    { echo "    /all printed, in this order: $order"; sed 's/^/      /' "$out"; failed=1; }
  # The Keil records once, before the first folder; the summary before the
  # closing text, which is the last word.
  order="$(tr -d '\r' <"$out" | grep -n -e '^Keil installation records:' -e '^copy ' -e '^done: ' -e '^Done\. Restart' |
           cut -d: -f2- | sed -e 's/^copy .*/copy/' -e 's/^Keil installation.*/records/' -e 's/^done: .*/summary/' \
             -e 's/^Done\..*/closing/' | tr '\n' ' ')"
  [ "$order" = "records copy copy summary closing " ] ||
    { echo "    /all printed, in this order: $order"; sed 's/^/      /' "$out"; failed=1; }
  local key
  key="$(kit_entries)"
  [ "$(entry_value "$key" LinkSetupRoots)" = 'C:\Keil_B|2.1\0C:\Keil_v5|2.1' ] ||
    { echo "    /all lists \"$(entry_value "$key" LinkSetupRoots)\""; failed=1; }
  cmp -s "$drive_c/Keil_MDK/TOOLS.INI" <(printf '[ARM]\r\nTDRV0=BIN\\ULP2CM3.DLL ("ULINK")\r\n') ||
    { echo "    /all changed the MDK folder"; failed=1; }

  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe /S /uninstall /all </dev/null >"$out" 2>&1); rc=$?
  [ "$rc" = 0 ] && ! has_driver Keil_v5 && ! has_driver Keil_B && [ -z "$(kit_entries)" ] ||
    { echo "    /uninstall /all (exit $rc):"; sed 's/^/      /' "$out"; failed=1; }
  [ "$(tr -d '\r' <"$out" | grep -c 'driver setup$')" = 1 ] ||
    { echo "    /uninstall /all did not print the banner once:"; sed 's/^/      /' "$out"; failed=1; }

  # Another run holds C:\Keil_v5's lock: one wait, said once; C:\Keil_B
  # gets the driver; no closing text; 1618.
  local lock="$drive_c/Keil_v5/TOOLS.INI.linksetup-lock" holder
  : >"$lock" && rm -f "$drive_c/ready-holder" && cp "$top/build/windows-x64/stand_in.exe" "$drive_c/holder.exe"
  "$WINE_LOADER64" 'C:\holder.exe' 'C:\ready-holder' 'C:\Keil_v5\TOOLS.INI.linksetup-lock' >/dev/null 2>&1 &
  holder=$!
  for i in $(seq 100); do [ -f "$drive_c/ready-holder" ] && break; sleep 0.1; done
  # /check /all names the busy folder, and waits for nobody.
  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe /check /all /lang=en </dev/null >"$out" 2>&1); rc=$?
  [ "$rc" = 0 ] && grep -q '^Another install is running in C:\\Keil_v5: the run would wait up to 30 s' "$out" &&
    ! grep -q 'Another install is running in C:\\Keil_B' "$out" ||
    { echo "    /check /all with a busy C:\\Keil_v5 (exit $rc):"; sed 's/^/      /' "$out"; failed=1; }
  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe /S /all /lang=en </dev/null >"$out" 2>&1); rc=$?
  kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null
  [ "$rc" = $((1618 % 256)) ] && has_driver Keil_B && ! has_driver Keil_v5 &&
    [ "$(grep -c 'Waiting for another installer' "$out")" = 1 ] && ! grep -q '^Done\. Restart' "$out" ||
    { echo "    /all with a busy C:\\Keil_v5 (exit $rc):"; sed 's/^/      /' "$out"; failed=1; }
  rm -f "$lock" "$drive_c/holder.exe" "$drive_c/ready-holder"
  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe /S /uninstall /all </dev/null >/dev/null 2>&1)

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
  local banner_at asked_at
  banner_at="$(grep -n 'driver setup$' "$screen" | head -n 1 | cut -d: -f1)"
  asked_at="$(grep -n 'Which one?' "$screen" | head -n 1 | cut -d: -f1)"
  [ -n "$banner_at" ] && [ -n "$asked_at" ] && [ "$banner_at" -lt "$asked_at" ] ||
    { echo "    the question does not come after the banner:"; sed 's/^/      | /' "$screen"; failed=1; }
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

  [ "$failed" = 0 ] && echo "    /list, /list /json, /all (banner, records and closing text once each, the summary before the closing text) and /uninstall /all over three Keils; /check /all and /all with one busy folder; the question answered in a terminal"
  remove_three_keils
  return $failed
}
