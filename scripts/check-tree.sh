#!/usr/bin/env bash
# Checks the house's two rules that no compiler checks:
#  - no module loop: the files of src/ include each other one way only, the
#    modules of a part (src/app/check.cpp and check.h are one module) too;
#  - every relative link of README.md and docs/*.md names a file or folder
#    that exists.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
failed=0

# "module included-module" pairs, tests left out.
edges="$(mktemp)"
trap 'rm -f "$edges"' EXIT
for file in "$top"/src/*/*.h "$top"/src/*/*.cpp; do
  case "$file" in *_test.cpp) continue ;; esac
  part="$(basename "$(dirname "$file")")"
  module="$part/$(basename "$file" | sed 's/\.[a-z]*$//')"
  sed -n 's/^#include "\([a-z_]*\/[a-z_0-9]*\)\.h".*/\1/p' "$file" | while read -r included; do
    [ "$included" = "$module" ] || echo "$module $included"
  done
done | sort -u >"$edges"
# tsort reports a loop and exits non-zero.
if ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
  echo "tree: FAIL  a module loop in src/:"; sed 's/^/  /' "$edges.loop"; failed=1
else
  echo "tree: ok    no module loop in src/ ($(wc -l <"$edges") includes)"
fi
rm -f "$edges.loop"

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
exit "$failed"
