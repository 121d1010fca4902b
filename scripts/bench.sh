#!/usr/bin/env bash
# Benchmarks, in two parts:
#  1. the core (optimised native build, substitute platform, real files in a
#     temporary folder), with Google Benchmark: medians of 5 runs;
#  2. whole processes under Wine (64-bit exe), with hyperfine, side by side:
#     the sample install with a 200-line link section against the same with
#     an empty link section, and a peer program that makes the same 200
#     entries with WritePrivateProfileStringA; then the sample kit's /S
#     install from a one-file kit against the same kit as a folder; then a big
#     named kit (generated: N files, S MB in all, four of them large) against
#     what copying its bytes costs: Wine's start of hostname.exe, the copy
#     alone (cmd /c copy .\DLL\* into an empty folder), the folder kit's /S,
#     the one-file kit's /S and /list, each as a ratio to the copy alone.
#   scripts/bench.sh [extra Google Benchmark flags]
#   LINKSETUP_BENCH_RUNS=N        hyperfine runs per command (default 15)
#   LINKSETUP_BENCH_FILES=N       the big kit's files (default 40)
#   LINKSETUP_BENCH_MB=S          its size in MB (default 16)
#   LINKSETUP_BENCH_ONLY=big-kit  the big kit's comparison alone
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
# copy taken away first), against the copy of the same bytes alone.
files="${LINKSETUP_BENCH_FILES:-40}"
megabytes="${LINKSETUP_BENCH_MB:-16}"
big="$drive_c/kit-big"
rm -rf "$big" && mkdir -p "$big/CFG" "$big/DLL" "$drive_c/one-file-big" "$drive_c/copy-target"
{
  printf '[KIT_BEGIN]\r\nName=Bench Kit\r\nPublisher=Bench\r\nVersion=1.0\r\n[KIT_END]\r\n'
  printf '[LINK_BEGIN]\r\nTDRV9=BIN\\BENCH000.DLL ("Bench") #BENCH\r\n[LINK_END]\r\n'
} >"$big/CFG/Link_Info.ini"
total=$((megabytes * 1000000))
large=$((total / 5))
small=$(( (total - 4 * large) / (files > 4 ? files - 4 : 1) ))
for n in $(seq 0 $((files - 1))); do
  size=$small
  [ "$n" -lt 4 ] && size=$large
  head -c "$size" /dev/urandom >"$big/DLL/$(printf 'BENCH%03d.DLL' "$n")"
done
cp "$top/build/windows-x64/LinkSetup.exe" "$big/"
(cd "$big" && wine64_exe LinkSetup.exe '/pack=C:\one-file-big\kit.exe' </dev/null >/dev/null)
[ -f "$drive_c/one-file-big/kit.exe" ] || { echo "bench: packing the big kit failed" >&2; exit 1; }
entry='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\LinkSetup_'"$(printf '%s' 'Bench|Bench Kit' | sha256sum | cut -c1-16)"
fresh="$restore && rm -f '$drive_c/Keil_v5/C51/BIN/'BENCH*.DLL && rm -rf '$drive_c/Program Files/LinkSetup' && '$WINE_LOADER64' reg delete '$entry' /f >/dev/null 2>&1; true"
echo
echo "== A named kit of $files files, $megabytes MB (four of them $((large / 1000000)) MB)"
# One --prepare per command, in the commands' order.
hyperfine --style basic --warmup 2 --runs "$runs" \
  --export-json "$out/big-kit.json" --export-csv "$out/big-kit.csv" \
  --prepare "true" --prepare "rm -f '$drive_c/copy-target/'*" --prepare "$fresh" --prepare "$fresh" --prepare "true" \
  -n "hostname.exe" "'$WINE_LOADER64' hostname.exe >/dev/null" \
  -n "the copy alone" "cd '$big' && '$WINE_LOADER64' cmd /c 'copy .\\DLL\\* C:\\copy-target' </dev/null >/dev/null" \
  -n "folder kit /S" "cd '$big' && '$WINE_LOADER64' LinkSetup.exe /S </dev/null >/dev/null" \
  -n "one-file kit /S" "cd '$drive_c/one-file-big' && '$WINE_LOADER64' kit.exe /S </dev/null >/dev/null" \
  -n "/list" "cd '$big' && '$WINE_LOADER64' LinkSetup.exe /list </dev/null >/dev/null"
awk -F, 'NR > 1 { name[NR] = $1; median[NR] = $4 }
  END {
    copy = median[3]
    printf "\n%-18s %10s %14s %14s\n", "command", "median", "/ hostname", "/ copy alone"
    for (i = 2; i <= NR; i++) printf "%-18s %8.0f ms %14.2f %14.2f\n", name[i], median[i] * 1000, median[i] / median[2], median[i] / copy
    printf "targets: folder kit /S at most 2.0 x the copy alone, one-file kit /S at most 1.5 x\n"
  }' "$out/big-kit.csv"
