# Runs side by side, as deployment tools start them:
#  - four kits, each with its own entry, installed with /S at the same moment
#    on one TOOLS.INI, round after round: every run exits 0 and every entry is
#    in TOOLS.INI afterwards;
#  - a run killed while it holds the lock (trying again to move its new
#    TOOLS.INI into place, which another program holds open) leaves no lock
#    file, and the next run succeeds at once; the same after `wineserver -k`;
#  - /log= after a failed copy (a folder stands at the driver file's name)
#    holds the Chinese message as UTF-8, the file that is missing and exit
#    code 1; two runs side by side into one log leave every line whole.
# Sourced by run.sh, which provides the prefix and its helpers; runs the
# 64-bit exe ($1). LINKSETUP_ROUNDS sets the number of rounds (default 10).
check_main() {
  local exe="$1" fixture="$here/cases/install-and-remove" rounds="${LINKSETUP_ROUNDS:-10}"
  local keil="$drive_c/Keil_v5" ini="$drive_c/Keil_v5/TOOLS.INI" lock="$drive_c/Keil_v5/TOOLS.INI.linksetup-lock"
  local failed=0 kits=(1 2 3 4) n

  wine64_exe regedit /S "$(win_path "$fixture/registry.reg")" >/dev/null 2>&1
  rm -rf "$keil" && cp -r "$fixture/drive_c/Keil_v5" "$drive_c/"
  for n in "${kits[@]}"; do
    rm -rf "$drive_c/kit$n" && mkdir -p "$drive_c/kit$n/CFG" "$drive_c/kit$n/DLL"
    printf '[LINK_BEGIN]\r\nTDRV%d=BIN\\KIT%d.DLL ("Kit %d") #KIT%d\r\n[LINK_END]\r\n' $((n + 3)) "$n" "$n" "$n" \
      > "$drive_c/kit$n/CFG/Link_Info.ini"
    printf 'driver %d\r\n' "$n" > "$drive_c/kit$n/DLL/KIT$n.DLL"
  done

  # Four at once, round after round. Wine fails to start a process about
  # once in a hundred runs: a round that fails is run once more, and said;
  # a second failure counts.
  local round attempt pids rc said bad=0 retried=0
  for round in $(seq "$rounds"); do
    for attempt in 1 2; do
      cp "$fixture/drive_c/Keil_v5/TOOLS.INI" "$ini"
      pids=()
      said=""
      for n in "${kits[@]}"; do
        (cd "$drive_c/kit$n" && exec "$WINE_LOADER64" "$exe" /S </dev/null >"$scratch/side-$n.out" 2>&1) &
        pids+=($!)
      done
      for n in "${kits[@]}"; do
        wait "${pids[$((n - 1))]}"; rc=$?
        [ "$rc" -eq 0 ] || said+="    round $round: kit $n exited $rc:"$'\n'"$(tr -d '\r' < "$scratch/side-$n.out" | sed 's/^/      /')"$'\n'
      done
      for n in "${kits[@]}"; do
        grep -q "#KIT$n"$'\r'"\$" "$ini" || said+="    round $round: the entry of kit $n is lost"$'\n'
      done
      [ -e "$lock" ] && said+="    round $round: a lock file stayed behind"$'\n'
      [ -z "$said" ] && break
      printf '%s' "$said"
      if [ "$attempt" = 1 ]; then
        echo "    round $round: run once more"; retried=$((retried + 1))
      else
        bad=$((bad + 1))
      fi
    done
  done
  echo "    $rounds rounds of ${#kits[@]} runs side by side: $bad rounds failed twice, $retried run once more"
  [ "$bad" -eq 0 ] || failed=1

  # Killed while it holds the lock: another program holds TOOLS.INI open,
  # so the run tries again and again to move its new TOOLS.INI into place.
  local how start ms holder ready="$drive_c/ready-holder"
  for how in process wineserver; do
    cp "$fixture/drive_c/Keil_v5/TOOLS.INI" "$ini"
    rm -f "$ready"
    "$WINE_LOADER64" 'C:\stand_in.exe' 'C:\ready-holder' 'C:\Keil_v5\TOOLS.INI' >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 100); do [ -f "$ready" ] && break; sleep 0.1; done
    [ -f "$ready" ] || { echo "    killed ($how): the program that holds TOOLS.INI did not start"; failed=1; }
    (cd "$drive_c/kit1" && exec "$WINE_LOADER64" "$exe" /S </dev/null >/dev/null 2>&1) &
    local pid=$!
    for _ in $(seq 1000); do [ -e "$lock" ] && break; sleep 0.01; done
    [ -e "$lock" ] || { echo "    killed ($how): no lock file while the run works on TOOLS.INI"; failed=1; }
    if [ "$how" = process ]; then
      kill -9 "$pid"
      wait "$pid" 2>/dev/null; rc=$?
      [ "$rc" -eq 137 ] || { echo "    killed ($how): the run had ended before the kill, exit code $rc"; failed=1; }
    else
      wine_kill
      wait "$pid" 2>/dev/null
    fi
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
    rm -f "$ready" "$keil"/TOOLS.INI.linksetup-new.*
    if [ "$how" = process ]; then
      for _ in $(seq 50); do [ -e "$lock" ] || break; sleep 0.1; done
      [ -e "$lock" ] && { echo "    killed ($how): the lock file stayed behind"; failed=1; }
    else
      [ -e "$lock" ] && echo "    killed ($how): the lock file stayed behind, as the Wine server died with it"
    fi
    start=$(date +%s%N)
    (cd "$drive_c/kit1" && exec "$WINE_LOADER64" "$exe" /S </dev/null >"$scratch/side-next.out" 2>&1); rc=$?
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    [ "$rc" -eq 0 ] || { echo "    killed ($how): the next run exited $rc"; failed=1; }
    grep -q $'\xd5\xfd\xd4\xda\xb5\xc8\xb4\xfd' "$scratch/side-next.out" && { echo "    killed ($how): the next run waited"; failed=1; }
    echo "    killed ($how) while holding the lock: the next run took $ms ms, exit code $rc"
  done

  # The log of a failed copy: a folder stands where KIT1.DLL goes.
  local log="$drive_c/logs/run.log" kit1="$drive_c/kit1"
  rm -rf "$drive_c/logs" && mkdir -p "$drive_c/logs"
  rm -f "$keil/C51/BIN/KIT1.DLL" && mkdir "$keil/C51/BIN/KIT1.DLL"
  (cd "$kit1" && exec "$WINE_LOADER64" "$exe" /S '/log=C:\logs\run.log' </dev/null >/dev/null 2>&1); rc=$?
  rmdir "$keil/C51/BIN/KIT1.DLL"
  [ "$rc" -eq 1 ] || { echo "    log: the failed copy exited $rc"; failed=1; }
  local copy_failed_utf8
  copy_failed_utf8="$(printf '\xe9\xa9\xb1\xe5\x8a\xa8\xe6\x96\x87\xe4\xbb\xb6\xe5\xa4\x8d\xe5\x88\xb6\xe5\xa4\xb1\xe8\xb4\xa5')"
  grep -q "^\[[0-9]*\] $copy_failed_utf8"$'\r$' "$log" || { echo "    log: no UTF-8 copy message"; failed=1; }
  grep -q '^\[[0-9]*\] not written, missing or different: KIT1.DLL'$'\r$' "$log" || { echo "    log: the missing file is not named"; failed=1; }
  tail -n 1 "$log" | grep -q '^\[[0-9]*\] exit code 1'$'\r$' || { echo "    log: the last line is not the exit code"; failed=1; }

  # Two runs into one log at the same moment.
  rm -f "$log"
  (cd "$drive_c/kit1" && exec "$WINE_LOADER64" "$exe" /S '/log=C:\logs\run.log' </dev/null >/dev/null 2>&1) &
  (cd "$drive_c/kit2" && exec "$WINE_LOADER64" "$exe" /S '/log=C:\logs\run.log' </dev/null >/dev/null 2>&1) &
  wait
  local lines whole ends
  lines=$(wc -l < "$log")
  whole=$(grep -c '^\[[0-9][0-9]*\] [^[]*'$'\r$' "$log")
  ends=$(grep -c '^\[[0-9]*\] exit code 0'$'\r$' "$log")
  echo "    two runs into one log: $lines lines, $whole whole, $ends runs ended with exit code 0"
  [ "$lines" -gt 4 ] && [ "$lines" -eq "$whole" ] && [ "$ends" -eq 2 ] || { sed 's/^/      /' "$log"; failed=1; }

  unregister "$fixture/registry.reg"
  return $failed
}
