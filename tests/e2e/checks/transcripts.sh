# The transcripts the guides show (docs/using.md, "What runs print";
# docs/deploying.md, "The log"), each a fenced block after a line
# "<!-- transcript: NAME -->", are what the program prints: the sample kit
# with a kit section, over C:\Keil_B and C:\Keil_v5, with /lang=en. Each
# block is compared with a real run's output (CR LF as LF, trailing blanks
# dropped; in the log the process id, the time and the version as any). With
# LINKSETUP_WRITE_TRANSCRIPTS=1 (scripts/transcripts.sh) the blocks are
# written anew instead. Sourced by run.sh; $1 is the 64-bit exe.
source "$here/checks/registration.sh"

check_main() {
  local exe="$1" failed=0 preset=windows-x64 out="$scratch/transcripts"
  rm -rf "$out" && mkdir -p "$out"
  fresh_keils
  wine64_exe reg add "$registration_key\\Keil B" /v DisplayName /d "Keil B" /f >/dev/null 2>&1
  wine64_exe reg add "$registration_key\\Keil B" /v InstallLocation /d 'C:\Keil_B' /f >/dev/null 2>&1
  make_kit "$exe" 2.1
  run_kit() {  # NAME ARGUMENTS...: the run's standard output as NAME
    local name="$1"; shift
    (cd "$drive_c/kit" && wine64_exe LinkSetup.exe "$@" </dev/null >"$out/$name" 2>/dev/null)
    echo "$?" >"$out/$name.rc"
  }
  run_kit check /check /lang=en
  run_kit all /S /all /lang=en
  cp "$top/kit/sample/Keil_v5/TOOLS.INI" "$drive_c/Keil_v5/TOOLS.INI"
  run_kit repair /S /repair /lang=en
  run_kit uninstall /S /uninstall /lang=en
  rm -rf "$drive_c/logs" && mkdir -p "$drive_c/logs"
  run_kit log-install /S '/keil=C:\Keil_v5' /lang=en '/log=C:\logs\setup.log'
  run_kit log-failed /S '/keil=C:\Keil_X' /lang=en '/log=C:\logs\setup.log'
  cp "$drive_c/logs/setup.log" "$out/log"
  (cd "$drive_c/kit" && wine64_exe LinkSetup.exe /S /uninstall /lang=en </dev/null >/dev/null 2>&1)
  local name
  for name in check all repair uninstall log-install; do
    [ "$(cat "$out/$name.rc")" = 0 ] || { echo "    $name exited $(cat "$out/$name.rc")"; sed 's/^/      /' "$out/$name"; failed=1; }
  done
  [ "$(cat "$out/log-failed.rc")" = 1 ] || { echo "    the failed install exited $(cat "$out/log-failed.rc")"; failed=1; }

  /usr/bin/python3 - "$out" "${LINKSETUP_WRITE_TRANSCRIPTS:-0}" "$top/docs/using.md" "$top/docs/deploying.md" <<'PYTHON' || failed=1
import re, sys
out, write, docs = sys.argv[1], sys.argv[2] == "1", sys.argv[3:]
def text(name):
    raw = open("%s/%s" % (out, name), "rb").read().decode("utf-8", "replace")
    lines = [line.rstrip() for line in raw.replace("\r\n", "\n").split("\n")]
    while lines and not lines[-1]: lines.pop()
    return "\n".join(lines)
def loose(block):  # a log's process id, time and program version match any
    block = re.sub(r"^\[\d+\]", "[PID]", block, flags=re.M)
    block = re.sub(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d LinkSetup \d+\.\d+\.\d+", "TIME VERSION", block)
    return block
block = re.compile(r"(<!-- transcript: ([a-z-]+) -->\n```text\n)(.*?)(```)", re.S)
found, bad = set(), 0
for doc in docs:
    source = open(doc, encoding="utf-8").read()
    def each(m):
        global bad
        name = m.group(2)
        found.add(name)
        real = text(name)
        shown = m.group(3).rstrip("\n")
        if write:
            return m.group(1) + real + "\n" + m.group(4)
        if loose(shown) != loose(real):
            bad += 1
            print("    the transcript %s in %s is not what the program prints; it prints:" % (name, doc.rsplit("/", 1)[-1]))
            print("\n".join("      | " + line for line in real.split("\n")))
        return m.group(0)
    changed = block.sub(each, source)
    if write and changed != source:
        open(doc, "w", encoding="utf-8").write(changed)
missing = {"check", "all", "repair", "uninstall", "log"} - found
if missing:
    print("    no transcript block for: " + " ".join(sorted(missing)))
    bad += 1
sys.exit(1 if bad else 0)
PYTHON
  wine64_exe reg delete "$registration_key\\Keil B" /f >/dev/null 2>&1
  local left
  for left in $(kit_entries); do wine64_exe reg delete "$registration_key\\$left" /f >/dev/null 2>&1; done
  unregister "$top/kit/sample/registry.reg"
  rm -rf "$drive_c/kit" "$drive_c/Keil_v5" "$drive_c/Keil_B" "$drive_c/Program Files/LinkSetup" "$drive_c/logs"
  [ "$failed" = 0 ] && echo "    the guides' transcripts of /check, /all, /repair, /uninstall and a log are what the program prints"
  return $failed
}
