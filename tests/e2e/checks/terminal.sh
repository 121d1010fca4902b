# Readable in a terminal: the sample kit's install runs in a real terminal
# (tmux, UTF-8), and the screen must read as written: the UTF-8 banner, the
# code page 936 messages, the record lines and the copy command line.
# Sourced by run.sh, which provides the prefix and its helpers; runs the
# 64-bit exe ($1). The expected screen is terminal.screen, beside this file.
check_main() {
  local exe="$1" kit="$top/kit" work="$drive_c/kit" failed=0
  local socket="linksetup-e2e-$$" screen="$scratch/terminal.screen"
  rm -rf "$work" "$drive_c/Keil_v5" && mkdir -p "$work/DLL"
  cp -r "$kit/sample/Keil_v5" "$drive_c/"
  cp -r "$kit/CFG" "$work/"
  cp "$kit/sample/DLL/"* "$work/DLL/"
  cp "$exe" "$work/LinkSetup.exe"
  wine64_exe regedit /S "$(win_path "$kit/sample/registry.reg")" >/dev/null 2>&1

  LANG=C.UTF-8 tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 30 \
    "cd '$work' && '$WINE_LOADER64' LinkSetup.exe; sleep 60"
  local i
  for i in $(seq 150); do
    tmux -L "$socket" capture-pane -p > "$screen" 2>/dev/null
    grep -q "Press any key" "$screen" && break
    sleep 0.2
  done
  tmux -L "$socket" send-keys Enter 2>/dev/null
  tmux -L "$socket" kill-server 2>/dev/null
  # The pane's blank lines below the text are not part of what was written.
  sed -i -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$screen"
  if ! cmp -s "$here/checks/terminal.screen" "$screen"; then
    echo "    the screen differs (expected, then got):"
    sed 's/^/      | /' "$here/checks/terminal.screen"
    sed 's/^/      | /' "$screen"
    failed=1
  fi
  unregister "$kit/sample/registry.reg"
  return $failed
}
