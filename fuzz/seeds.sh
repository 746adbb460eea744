#!/usr/bin/env bash
# Gathers the fuzz targets' seeds: seeds.sh <make_seeds program> <output folder> [target...]
# Makes <output folder>/<target>/ afresh for each target of fuzz/targets.txt (all of them
# when none is named): the inputs make_seeds generates, then copies of the project's own
# files that the target's line names (make_seeds does both, in one process).
# scripts/fuzz.sh and the replay tests both use it.
set -euo pipefail
make_seeds=$1
out=$2
shift 2
cd "$(dirname "$0")/.."
"$make_seeds" "$out" "$PWD" "$@" >/dev/null
