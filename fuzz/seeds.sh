#!/usr/bin/env bash
# Gathers the fuzz targets' seeds: seeds.sh <make_seeds program> <output folder> [target...]
# Makes <output folder>/<target>/ afresh for each target of fuzz/targets.txt (all of them
# when none is named): the inputs make_seeds generates, then copies of the project's own
# files that the target's line names. scripts/fuzz.sh and the replay tests both use it.
set -euo pipefail
make_seeds=$1
out=$2
shift 2
cd "$(dirname "$0")/.."
list=fuzz/targets.txt

rm -rf "$out"
mkdir -p "$out"
generated="$out/.generated"
"$make_seeds" "$generated" "$PWD" >/dev/null

shopt -s globstar nullglob
wanted=" $* "
found=0
while read -r name _ sources; do
  case $name in ''|'#'*) continue ;; esac
  if [ $# -gt 0 ] && [[ $wanted != *" $name "* ]]; then continue; fi
  found=$((found + 1))
  dir="$out/$name"
  mkdir -p "$dir"
  for f in "$generated/${name#fuzz_}"/*; do [ -f "$f" ] && cp "$f" "$dir/generated_$(basename "$f")"; done
  read -ra globs <<<"$sources"  # split without expanding: each glob is expanded below
  for source in "${globs[@]}"; do
    prefix=""
    if [[ $source == \\[0-7][0-7][0-7]:* ]]; then prefix=${source%%:*}; source=${source#*:}; fi
    # The glob is expanded here, below the source folder.
    for f in $source; do
      [ -f "$f" ] || continue
      target="$dir/$(echo "$f" | tr '/' '_')"
      if [ -n "$prefix" ]; then printf "$prefix" >"$target"; cat "$f" >>"$target"; else cp "$f" "$target"; fi
    done
  done
done <"$list"
rm -rf "$generated"
if [ $# -gt 0 ] && [ "$found" -ne $# ]; then
  echo "seeds.sh: a target named is not in $list" >&2
  exit 1
fi
