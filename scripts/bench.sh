#!/usr/bin/env bash
# Benchmarks, in two parts:
#  1. the core (optimised native build, substitute platform, real files in a
#     temporary folder), with Google Benchmark: medians of 5 runs;
#  2. whole processes under Wine (64-bit exe), with hyperfine, side by side:
#     the sample install with a 200-line link section against the same with
#     an empty link section, and a peer program that makes the same 200
#     entries with WritePrivateProfileStringA; then the sample kit's /S
#     install from a one-file kit against the same kit as a folder; then a big
#     named kit (generated: N files, S MB in all, four of them large), at two
#     sizes, 40 files of 16 MB and 300 files of 200 MB. For each size:
#     - one hyperfine run, side by side (medians, so that the ratios come from
#       one run), against what copying its bytes costs: Wine's start of
#       hostname.exe, the copy alone (cmd /c copy .\DLL\* into an empty folder),
#       the folder kit's /S, the one-file kit's /S, /list, and /pack= of the
#       folder kit to a fresh path (its output removed before each run); each
#       as a ratio to hostname.exe, to the copy alone and to the folder kit's /S;
#       every /S is a fresh install (the kit's files, lines, entry and kept
#       copy taken away first);
#     - the peak memory (maximum resident set of the exe's process, GNU time's
#       %M) of the folder kit's and the one-file kit's /S, for the 64-bit exe
#       and, where this machine runs 32-bit code (scripts/lib/wine.sh), the
#       32-bit one (build/windows-x86): the median of 3 fresh installs each.
#     Then a table of the peaks (MB of 1024 x 1024 bytes) by size, exe and kind,
#     with the difference 200 MB - 16 MB per exe and kind (a line says why the
#     32-bit exe was skipped where it cannot run), each size's ratios again,
#     and the targets. The 200 MB runs take a few seconds each.
#   scripts/bench.sh [extra Google Benchmark flags]
#   LINKSETUP_BENCH_RUNS=N        hyperfine runs per command (default 15)
#   LINKSETUP_BENCH_FILES=N       one size alone: the big kit's files (default 40)
#   LINKSETUP_BENCH_MB=S          one size alone: its size in MB (default 16)
#                                 (either one set: that one size, not the two)
#   LINKSETUP_BENCH_ONLY=big-kit  the big kit's comparison alone
#   LINKSETUP_WINE32=0            as on a machine that runs no 32-bit code
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$top/scripts/lib/wine.sh"
"$top/scripts/setup.sh"
cmake --preset bench -S "$top" >/dev/null
cmake --build --preset bench >/dev/null
cmake --preset windows-x64 -S "$top" >/dev/null
cmake --build --preset windows-x64 >/dev/null

only="${LINKSETUP_BENCH_ONLY:-}"
if [ -z "$only" ]; then
  echo "== Core benchmarks (native, substitute platform)"
  "$top/build/bench/linksetup_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_display_aggregates_only=true "$@"
fi

echo
echo "== Whole processes under Wine (windows-x64)"
wine_init
export WINEPREFIX
WINEPREFIX="$(mktemp -d /tmp/linksetup-bench-XXXXXX)"
out="$top/build/bench"
trap 'wine_kill; rm -rf "$WINEPREFIX"' EXIT
wine_boot
drive_c="$WINEPREFIX/drive_c"
cp -r "$top/kit/sample/Keil_v5" "$drive_c/"
cp "$drive_c/Keil_v5/TOOLS.INI" "$WINEPREFIX/TOOLS.INI.sample"
wine64_exe regedit /S "$(win_path "$top/kit/sample/registry.reg")" >/dev/null 2>&1

runs="${LINKSETUP_BENCH_RUNS:-15}"
restore="cp '$WINEPREFIX/TOOLS.INI.sample' '$drive_c/Keil_v5/TOOLS.INI'"
if [ -z "$only" ]; then
# Two kits that differ only in the link section: 200 driver lines, or none.
for kind in 200 empty; do
  kit="$drive_c/kit-$kind"
  mkdir -p "$kit/CFG" "$kit/DLL"
  cp "$top/build/windows-x64/LinkSetup.exe" "$kit/"
  cp "$top/kit/sample/DLL/"* "$kit/DLL/"
  {
    echo "[LINK_BEGIN]"
    if [ "$kind" = 200 ]; then
      for n in $(seq 0 199); do
        printf 'TDRV%d=BIN\\ZAN%03d.DLL ("Zantor adapter %d") #ZAN%03d\r\n' $((10 + n)) "$n" "$n" "$n"
      done
    fi
    echo "[LINK_END]"
  } > "$kit/CFG/Link_Info.ini"
done
cp "$top/build/windows-x64/profile_peer.exe" "$drive_c/"

hyperfine --style basic --warmup 3 --runs "$runs" --prepare "$restore" \
  --export-json "$out/wine.json" --export-csv "$out/wine.csv" \
  -n "link section of 200 lines" "cd '$drive_c/kit-200' && '$WINE_LOADER64' LinkSetup.exe /S </dev/null >/dev/null" \
  -n "empty link section" "cd '$drive_c/kit-empty' && '$WINE_LOADER64' LinkSetup.exe /S </dev/null >/dev/null" \
  -n "peer: 200 x WritePrivateProfileStringA" "'$WINE_LOADER64' 'C:\\profile_peer.exe' 'C:\\Keil_v5\\TOOLS.INI'"

# command,mean,stddev,median,user,system,min,max: medians in seconds.
awk -F, 'NR == 2 { full = $4 } NR == 3 { empty = $4 } NR == 4 { peer = $4 }
  END {
    printf "\nmedians: 200 lines %.3f s, empty %.3f s, peer %.3f s\n", full, empty, peer
    printf "ratio 200 lines / empty: %.2f (target at most 1.2)\n", full / empty
    printf "edit work (200 lines - empty): %.1f ms, against %.1f ms for the peer\n", (full - empty) * 1000, peer * 1000
  }' "$out/wine.csv"

# The sample kit as a folder and as one file: the one-file kit writes its
# driver files itself and starts no command interpreter.
folder_kit="$drive_c/kit-sample"
mkdir -p "$folder_kit/DLL" "$drive_c/one-file"
cp -r "$top/kit/CFG" "$folder_kit/"
cp "$top/kit/sample/DLL/"* "$folder_kit/DLL/"
cp "$top/build/windows-x64/LinkSetup.exe" "$folder_kit/"
(cd "$folder_kit" && wine64_exe LinkSetup.exe "/pack=C:\\one-file\\kit.exe" </dev/null >/dev/null)
[ -f "$drive_c/one-file/kit.exe" ] || { echo "bench: packing the sample kit failed" >&2; exit 1; }
echo
hyperfine --style basic --warmup 3 --runs "$runs" --prepare "$restore" \
  --export-json "$out/one-file.json" --export-csv "$out/one-file.csv" \
  -n "sample kit as a folder" "cd '$folder_kit' && '$WINE_LOADER64' LinkSetup.exe /S </dev/null >/dev/null" \
  -n "sample kit as one file" "cd '$drive_c/one-file' && '$WINE_LOADER64' kit.exe /S </dev/null >/dev/null"
awk -F, 'NR == 2 { folder = $4 } NR == 3 { one = $4 }
  END {
    printf "\nmedians: folder kit %.3f s, one-file kit %.3f s\n", folder, one
    printf "ratio one-file / folder: %.2f (no interpreter: below 1)\n", one / folder
  }' "$out/one-file.csv"
fi

# A big named kit: N files of S MB in all, four of them a fifth of it each,
# the rest small; installed fresh each run (its files, lines, entry and kept
# copy taken away first), against the copy of the same bytes alone. Two sizes
# unless one is chosen; each size is one hyperfine run, then the peak memory.
if [ -n "${LINKSETUP_BENCH_FILES:-}${LINKSETUP_BENCH_MB:-}" ]; then
  sizes=("${LINKSETUP_BENCH_FILES:-40}:${LINKSETUP_BENCH_MB:-16}")
else
  sizes=("40:16" "300:200")
fi
entry='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\LinkSetup_'"$(printf '%s' 'Bench|Bench Kit' | sha256sum | cut -c1-16)"
fresh="$restore && rm -f '$drive_c/Keil_v5/C51/BIN/'BENCH*.DLL && rm -rf '$drive_c/Program Files/LinkSetup' && '$WINE_LOADER64' reg delete '$entry' /f >/dev/null 2>&1; sync"

# The exes whose peak memory is measured: PRESET:LOADER.
exes=("windows-x64:$WINE_LOADER64")
if [ "$WINE32" = 1 ]; then
  cmake --preset windows-x86 -S "$top" >/dev/null
  cmake --build --preset windows-x86 >/dev/null
  exes+=("windows-x86:$wine_loader32")
fi
memory_runs=3
declare -A peak       # [MB,preset,kind] -> median peak in KiB, or "failed (exit N)"
summary=()

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# peak_of DIR LOADER EXE: the median of $memory_runs maximum resident sets (KiB)
# of EXE /S run in DIR, each on a fresh install; "failed (exit N)" when a run fails.
peak_of() {
  local dir="$1" loader="$2" exe="$3" n rc kib=()
  for n in $(seq "$memory_runs"); do
    sh -c "$fresh"
    rc=0
    (cd "$dir" && /usr/bin/time -f %M -o "$out/peak.txt" "$loader" "$exe" /S </dev/null >/dev/null) || rc=$?
    if [ "$rc" != 0 ]; then echo "failed (exit $rc)"; return; fi
    kib+=("$(tail -n 1 "$out/peak.txt")")
  done
  printf '%s\n' "${kib[@]}" | median
}

for size in "${sizes[@]}"; do
  files="${size%%:*}"
  megabytes="${size##*:}"
  base="$drive_c/big-$megabytes"
  big="$base/kit"
  winbase="C:\\big-$megabytes"
  rm -rf "$base" && mkdir -p "$big/CFG" "$big/DLL" "$base/one-file" "$base/copy-target" "$base/pack"
  {
    printf '[KIT_BEGIN]\r\nName=Bench Kit\r\nPublisher=Bench\r\nVersion=1.0\r\n[KIT_END]\r\n'
    printf '[LINK_BEGIN]\r\nTDRV9=BIN\\BENCH000.DLL ("Bench") #BENCH\r\n[LINK_END]\r\n'
  } >"$big/CFG/Link_Info.ini"
  total=$((megabytes * 1000000))
  large=$((total / 5))
  small=$(( (total - 4 * large) / (files > 4 ? files - 4 : 1) ))
  for n in $(seq 0 $((files - 1))); do
    size_of=$small
    [ "$n" -lt 4 ] && size_of=$large
    head -c "$size_of" /dev/urandom >"$big/DLL/$(printf 'BENCH%03d.DLL' "$n")"
  done
  cp "$top/build/windows-x64/LinkSetup.exe" "$big/"
  (cd "$big" && wine64_exe LinkSetup.exe "/pack=$winbase\\one-file\\kit.exe" </dev/null >/dev/null)
  [ -f "$base/one-file/kit.exe" ] || { echo "bench: packing the big kit failed" >&2; exit 1; }
  # The kit was on the disk long before a user installs it; and each run
  # starts with nothing of the one before it still on its way to the disk.
  sync
  echo
  echo "== A named kit of $files files, $megabytes MB (four of them $((large / 1000000)) MB)"
  # One --prepare per command, in the commands' order, each ending in sync.
  csv="$out/big-kit-${megabytes}mb.csv"
  hyperfine --style basic --warmup 2 --runs "$runs" \
    --export-json "$out/big-kit-${megabytes}mb.json" --export-csv "$csv" \
    --prepare "sync" --prepare "rm -f '$base/copy-target/'* && sync" --prepare "$fresh" --prepare "$fresh" \
    --prepare "sync" --prepare "rm -f '$base/pack/kit.exe' && sync" \
    -n "hostname.exe" "'$WINE_LOADER64' hostname.exe >/dev/null" \
    -n "the copy alone" "cd '$big' && '$WINE_LOADER64' cmd /c 'copy .\\DLL\\* $winbase\\copy-target' </dev/null >/dev/null" \
    -n "folder kit /S" "cd '$big' && '$WINE_LOADER64' LinkSetup.exe /S </dev/null >/dev/null" \
    -n "one-file kit /S" "cd '$base/one-file' && '$WINE_LOADER64' kit.exe /S </dev/null >/dev/null" \
    -n "/list" "cd '$big' && '$WINE_LOADER64' LinkSetup.exe /list </dev/null >/dev/null" \
    -n "/pack=" "cd '$big' && '$WINE_LOADER64' LinkSetup.exe '/pack=$winbase\\pack\\kit.exe' </dev/null >/dev/null"
  [ -f "$base/pack/kit.exe" ] || { echo "bench: /pack= wrote no kit" >&2; exit 1; }
  # command,mean,stddev,median,...: rows 2 to 7 in the commands' order.
  awk -F, 'NR > 1 { name[NR] = $1; median[NR] = $4 }
    END {
      printf "\n%-18s %10s %12s %14s %14s\n", "command", "median", "/ hostname", "/ copy alone", "/ folder kit"
      for (i = 2; i <= NR; i++)
        printf "%-18s %8.0f ms %12.2f %14.2f %14.2f\n", name[i], median[i] * 1000, median[i] / median[2], median[i] / median[3], median[i] / median[4]
    }' "$csv"
  summary+=("$(awk -F, -v mb="$megabytes" 'NR > 1 { median[NR] = $4 }
    END {
      printf "%s MB: folder kit /S %.2f x the copy alone, one-file kit /S %.2f x, /list %.2f x, /pack= %.2f x (%.2f x the folder kit /S)",
        mb, median[4] / median[3], median[5] / median[3], median[6] / median[3], median[7] / median[3], median[7] / median[4]
    }' "$csv")")

  # Peak memory: the folder kit and the one-file kit of each exe, each run fresh.
  for item in "${exes[@]}"; do
    preset="${item%%:*}"
    loader="${item#*:}"
    folder="$big" one="$base/one-file"
    if [ "$preset" != windows-x64 ]; then
      folder="$base/kit-$preset" one="$base/one-file-$preset"
      rm -rf "$folder" "$one" && mkdir -p "$folder" "$one"
      cp -r "$big/CFG" "$big/DLL" "$folder/"
      cp "$top/build/$preset/LinkSetup.exe" "$folder/"
      (cd "$folder" && wine_preset "$preset" LinkSetup.exe "/pack=$winbase\\one-file-$preset\\kit.exe" </dev/null >/dev/null)
      [ -f "$one/kit.exe" ] || { echo "bench: packing the big kit with the $preset exe failed" >&2; exit 1; }
    fi
    peak[$megabytes,$preset,folder]="$(peak_of "$folder" "$loader" LinkSetup.exe)"
    peak[$megabytes,$preset,one-file]="$(peak_of "$one" "$loader" kit.exe)"
  done
  sh -c "$fresh"
  rm -rf "$base"
done

# KiB as MB (1024 x 1024 bytes), one decimal; a failure as it is.
as_mb() { case "$1" in failed*) printf '%s' "$1" ;; *) awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }' ;; esac; }

echo
echo "== Peak memory of /S (maximum resident set, GNU time; median of $memory_runs fresh installs)"
printf '%-8s %-12s %-16s %10s\n' "size" "exe" "kind" "peak MB"
for size in "${sizes[@]}"; do
  megabytes="${size##*:}"
  for item in "${exes[@]}"; do
    preset="${item%%:*}"
    for kind in folder one-file; do
      printf '%-8s %-12s %-16s %10s\n' "$megabytes MB" "$preset" "$kind kit" "$(as_mb "${peak[$megabytes,$preset,$kind]}")"
    done
  done
done
if [ "${#sizes[@]}" -gt 1 ]; then
  low="${sizes[0]##*:}"
  high="${sizes[${#sizes[@]} - 1]##*:}"
  echo
  printf '%-12s %-16s %22s\n' "exe" "kind" "$high MB - $low MB"
  for item in "${exes[@]}"; do
    preset="${item%%:*}"
    for kind in folder one-file; do
      a="${peak[$high,$preset,$kind]}" b="${peak[$low,$preset,$kind]}"
      case "$a$b" in
        *failed*) difference="-" ;;
        *) difference="$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%+.1f MB", (a - b) / 1024 }')" ;;
      esac
      printf '%-12s %-16s %22s\n' "$preset" "$kind kit" "$difference"
    done
  done
else
  echo "one size alone: no difference between sizes"
fi
if [ "$WINE32" != 1 ]; then
  echo "windows-x86: skipped, the 32-bit exe cannot run here: $WINE32_REASON"
fi

echo
printf '%s\n' "${summary[@]}"
echo "targets: folder kit /S at most 1.8 x the copy alone (16 MB) and 2.2 x (200 MB); one-file kit /S at most 1.5 x (16 MB) and 2.2 x (200 MB); /list at most 1.0 x; /pack= no slower than the folder kit /S; peak memory of the 200 MB install at most 64 MB above the 16 MB install, each exe"
