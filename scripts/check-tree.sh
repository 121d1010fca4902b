#!/usr/bin/env bash
# Checks the house's rules that no compiler checks:
#  - no module loop: the files of src/ include each other one way only, the
#    modules of a part (src/app/commands/check.cpp and check.h are one
#    module) too;
#  - no command module (src/app/commands/) includes another: what two
#    commands share lives in the run they share (src/app/run/);
#  - the kind of kit (one file or a folder) is asked by two modules at most
#    outside src/kit: the one that shows a kit and the one that says where
#    its driver files come from; everything else asks the kit what it needs;
#  - every row of the command table (src/app/commands.cpp) has its entry in
#    docs/using.md, and every command its line in the usage text, in the
#    guide's synopsis, in deploying.md's exit codes and in the design
#    guide's table;
#  - the guide says the order in which commands win as the one list in
#    src/app/run/run_options.h has it;
#  - every relative link of README.md and docs/*.md names a file or folder
#    that exists, and a heading there where it names one (#anchor, as GitHub
#    makes it of the heading's text).
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
failed=0

# "module included-module" pairs, tests left out.
edges="$(mktemp)"
trap 'rm -f "$edges"' EXIT
while read -r file; do
  case "$file" in *_test.cpp) continue ;; esac
  module="$(printf '%s' "${file#"$top"/src/}" | sed 's/\.[a-z]*$//')"
  sed -n 's/^#include "\([a-z_]*\/[a-z_0-9/]*\)\.h".*/\1/p' "$file" | while read -r included; do
    [ "$included" = "$module" ] || echo "$module $included"
  done
done < <(find "$top/src" \( -name '*.h' -o -name '*.cpp' \) -not -path '*/tests/*' | sort) | sort -u >"$edges"
# tsort reports a loop and exits non-zero.
if ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
  echo "tree: FAIL  a module loop in src/:"; sed 's/^/  /' "$edges.loop"; failed=1
else
  echo "tree: ok    no module loop in src/ ($(wc -l <"$edges") includes)"
fi
rm -f "$edges.loop"
# A command module that includes another.
crossing="$(awk '$1 ~ /^app\/commands\// && $2 ~ /^app\/commands\// && $1 != $2' "$edges")"
if [ -n "$crossing" ]; then
  echo "tree: FAIL  a command module includes another (what they share belongs in app/run):"
  printf '%s\n' "$crossing" | sed 's/^/  /'; failed=1
else
  echo "tree: ok    no command module includes another"
fi

# The kind of kit, outside src/kit (tests left out).
kind_modules="$(grep -rl --include='*.h' --include='*.cpp' 'kit::Kind\b\|Kind::kOneFile\|Kind::kFolder' "$top/src" |
  grep -v '_test\.cpp$' | grep -v '/src/kit/' | sed 's|.*/src/||; s/\.[a-z]*$//' | sort -u || true)"
kind_count="$(printf '%s' "$kind_modules" | grep -c . || true)"
if [ "$kind_count" -gt 2 ]; then
  echo "tree: FAIL  the kind of kit is asked by $kind_count modules outside src/kit (two at most):"
  printf '%s\n' "$kind_modules" | sed 's/^/  /'; failed=1
else
  echo "tree: ok    the kind of kit is asked by $kind_count modules outside src/kit:" $kind_modules
fi

# The command table's rows: "name usage-message command" per row.
# A row names its command, then its name and its usage line, on one line
# (as arguments of a row maker, or as the fields .command, .name, .usage).
rows="$(sed -n '/^constexpr std::array kTable{/,/^};/p' "$top/src/app/commands.cpp" | sed -n \
  -e 's/.*Command::\(k[A-Za-z]*\), *\(\.name = \)\{0,1\}"\([^"]*\)", *\(\.usage = \)\{0,1\}\(&messages::\)\{0,1\}\([A-Za-z]*\)[,)].*/\3 \6 \1/p' \
  -e 's/^ *OptionLine("\([^"]*\)", *\(&messages::\)\{0,1\}\([A-Za-z]*\)).*/\1 \3 kOption/p')"
row_count=0
rows_failed=0
while read -r name usage command; do
  [ -n "$command" ] || { command="$usage"; usage="$name"; name=""; }
  [ "$command" = kRefused ] && continue
  row_count=$((row_count + 1))
  shown="${name:-(no argument)}"
  heading="### \`$shown"
  grep -qF "$heading" "$top/docs/using.md" || { echo "tree: FAIL  docs/using.md has no entry for $shown"; rows_failed=1; }
  # A command (not an option) has its exit codes in deploying.md's table.
  if [ "$command" != kOption ] && [ -n "$name" ] &&
     ! sed -n '/^## Exit codes/,/^## /p' "$top/docs/deploying.md" | grep -qF "\`$name\`"; then
    echo "tree: FAIL  docs/deploying.md's exit codes do not name $shown"; rows_failed=1
  fi
  # A command (not an option) has its row in the design guide's table.
  if [ "$command" != kOption ] && [ -n "$name" ] &&
     ! sed -n '/^## The command table/,/^## /p' "$top/docs/design.md" | grep '^|' | grep -qF "\`$name\`"; then
    echo "tree: FAIL  the design guide's command table has no row for $shown"; rows_failed=1
  fi
  # A command (not an option) has its line in the synopsis.
  if [ "$command" != kOption ] && [ -n "$name" ] &&
     ! sed -n '/^## Synopsis/,/^## /p' "$top/docs/using.md" | grep -qF "LinkSetup.exe ${name%=}"; then
    echo "tree: FAIL  the synopsis of docs/using.md has no line for $shown"; rows_failed=1
  fi
  if [ "$usage" = nullptr ]; then
    [ "$command" = kOption ] || { echo "tree: FAIL  the command $shown has no line in the usage text"; rows_failed=1; }
    continue
  fi
  # The message's English text (its last line) starts with the name.
  english="$(sed -n "/^inline constexpr Message $usage{/,/};/p" "$top/src/app/words/messages.h" | tail -n 1)"
  case "$english" in
    *"\"  $shown"*) ;;
    *) echo "tree: FAIL  the usage line $usage does not name $shown"; rows_failed=1 ;;
  esac
done <<<"$rows"
if [ "$row_count" -lt 10 ]; then
  echo "tree: FAIL  only $row_count rows read from the command table: has its layout changed?"; rows_failed=1
fi
[ "$rows_failed" = 0 ] || failed=1
[ "$rows_failed" = 1 ] || echo "tree: ok    $row_count rows of the command table have their entry in docs/using.md, their usage line and (commands) their synopsis line, exit codes and design-guide row"

# The order in which commands win: stated once, in run_options.h; the
# guide's "How arguments are read" says it in that order.
wins="$(sed -n '/kCommandArguments\[\] = {/,/^};/p' "$top/src/app/run/run_options.h" |
        grep -o '"[^"]*"' | tr -d '"' | tr '\n' ' ')"
said="$(sed -n '/^## How arguments are read/,/^\*\*Any other/p' "$top/docs/using.md" |
        sed -n '/the first of these counts/,/^$/p' | sed 's/.*(`\/?` says the same)//' | grep -o '`[^`]*`' |
        tr -d '`' | tr '\n' ' ')"
if [ -n "$wins" ] && [ "$said" = "$wins" ]; then
  echo "tree: ok    the guide says the order in which commands win as run_options.h has it: $wins"
else
  echo "tree: FAIL  the order in which commands win: run_options.h has \"$wins\", docs/using.md says \"$said\""; failed=1
fi

# Relative links: [text](path) and [text](path#anchor), not http(s) or mailto.
checked=0
for doc in "$top/README.md" "$top"/docs/*.md; do
  [ -f "$doc" ] || continue
  folder="$(dirname "$doc")"
  while read -r target; do
    target="${target%%#*}"
    [ -n "$target" ] || continue
    checked=$((checked + 1))
    [ -e "$folder/$target" ] || { echo "tree: FAIL  ${doc#"$top"/} links to $target, which does not exist"; failed=1; }
  done < <(grep -o '](\([^)]*\))' "$doc" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:' || true)
done
echo "tree: ok    $checked relative links checked"

# The anchors of those links: each names a heading of its file.
if ! python3 - "$top" <<'PY'
import glob, os, re, sys

top = sys.argv[1]


def anchors(path):
    found, seen = set(), {}
    fence = False
    for line in open(path, encoding="utf-8"):
        if line.startswith("```"):
            fence = not fence
        heading = re.match(r"^#{1,6}\s+(.*?)\s*$", line)
        if fence or not heading:
            continue
        slug = re.sub(r"[^\w\- ]", "", heading.group(1).lower()).replace(" ", "-")
        found.add(slug if slug not in seen else f"{slug}-{seen[slug]}")
        seen[slug] = seen.get(slug, 0) + 1
    return found


failed = 0
checked = 0
for doc in [os.path.join(top, "README.md")] + sorted(glob.glob(os.path.join(top, "docs", "*.md"))):
    for target in re.findall(r"\]\(([^)]+)\)", open(doc, encoding="utf-8").read()):
        path, _, anchor = target.partition("#")
        if re.match(r"^[a-z]+:", target) or not anchor:
            continue
        checked += 1
        linked = os.path.normpath(os.path.join(os.path.dirname(doc), path)) if path else doc
        if os.path.isfile(linked) and anchor not in anchors(linked):
            print(f"tree: FAIL  {os.path.relpath(doc, top)} links to {target}: no such heading")
            failed = 1
if not failed:
    print(f"tree: ok    {checked} links to headings checked")
sys.exit(failed)
PY
then
  failed=1
fi
exit "$failed"
