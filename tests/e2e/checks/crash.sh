# Killed at random moments: LinkSetup is killed (SIGKILL) at random moments
# of a run whose link section holds 200 lines, over and over. Every time,
# TOOLS.INI must be the text before the section or the text after it, and
# when it is the text after it, C51\BIN must hold the new driver files (the
# edit comes only after a good copy).
# TOOLS.INI is padded to about 1 MiB (another tool's section after [C51]).
# The section's lines are applied in memory first, which takes most of the
# run; the file steps come in its last few per cent, and run lengths vary by
# a third. So two kills in three land between 70 % and 130 % of the run's
# usual length, the others anywhere in it.
# Sourced by run.sh, which provides the prefix and its helpers; runs the
# 64-bit exe ($1). LINKSETUP_KILLS sets the number of kills (default 24).
check_main() {
  local exe="$1" fixture="$here/cases/link-200-lines" kills="${LINKSETUP_KILLS:-24}"
  local work="$drive_c/kit" ini="$drive_c/Keil_v5/TOOLS.INI" failed=0
  local before="$scratch/crash.before" after="$scratch/crash.after"
  local bin="$drive_c/Keil_v5/C51/BIN" bin_after="$scratch/crash.bin-after"

  local padded="$scratch/crash.padded"
  { cat "$fixture/drive_c/Keil_v5/TOOLS.INI"
    printf '[PADDING]\r\n'
    awk 'BEGIN { for (i = 0; i < 20000; i++) printf "BOOK%d=HLP\\Book%d.chm(\"A manual of another tool\",GEN)\r\n", i, i }'
  } > "$padded"

  prepare() {
    rm -rf "$work" "$drive_c/Keil_v5" && mkdir -p "$work/CFG" "$work/DLL"
    cp -r "$fixture/drive_c/." "$drive_c/"
    cp "$padded" "$ini"
    cp -r "$fixture/DLL/." "$work/DLL/"
    # The link section alone: one transaction.
    sed -n '/\[LINK_BEGIN\]/,/\[LINK_END\]/p' "$fixture/Link_Info.ini" > "$work/CFG/Link_Info.ini"
  }

  wine64_exe regedit /S "$(win_path "$fixture/registry.reg")" >/dev/null 2>&1
  prepare
  cp "$ini" "$before"
  # The run's length: the median of three unkilled runs, started as the
  # killed ones are.
  local start ms i lengths=()
  for i in 1 2 3; do
    prepare
    start=$(date +%s%N)
    (cd "$work" && exec "$WINE_LOADER64" "$exe" /S </dev/null >/dev/null 2>&1) || { echo "    the unkilled run failed"; failed=1; }
    lengths+=($(( ($(date +%s%N) - start) / 1000000 )))
  done
  local run_ms
  run_ms=$(printf '%s\n' "${lengths[@]}" | sort -n | sed -n 2p)
  cp "$ini" "$after"
  rm -rf "$bin_after" && cp -r "$bin" "$bin_after"
  cmp -s "$before" "$after" && { echo "    the unkilled run changed nothing"; failed=1; }

  local n at pid old=0 new=0 beside=0 late=0
  for n in $(seq "$kills"); do
    prepare
    if (( n % 3 == 0 )); then
      at=$(( RANDOM % (run_ms + 1) ))
    else
      at=$(( run_ms * 70 / 100 + RANDOM % (run_ms * 60 / 100 + 1) ))
    fi
    (cd "$work" && exec "$WINE_LOADER64" "$exe" /S </dev/null >/dev/null 2>&1) &
    pid=$!
    sleep "$(awk -v ms="$at" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -KILL "$pid" 2>/dev/null || late=$((late + 1))
    wait "$pid" 2>/dev/null
    if cmp -s "$ini" "$before"; then
      old=$((old + 1))
    elif cmp -s "$ini" "$after"; then
      new=$((new + 1))
      diff -r "$bin" "$bin_after" >/dev/null || {
        echo "    killed after ${at} ms: TOOLS.INI is the text after the section, the driver files in C51\\BIN are not"
        failed=1
      }
    else
      echo "    killed after ${at} ms: TOOLS.INI is neither the text before the section nor after it"
      failed=1
    fi
    compgen -G "$ini.linksetup-new*" >/dev/null && beside=$((beside + 1))
  done
  echo "    $kills kills at random moments of a ${run_ms} ms run (${lengths[*]} ms unkilled) ($late after the run had ended):" \
       "$old left the text before the section, $new the text after it, $beside a replacement file beside TOOLS.INI"
  unregister "$fixture/registry.reg"
  return $failed
}
