#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for a bounded time on its seed
# corpus: the generated seeds (make_seeds), tests/fixtures and sample/.
#   bash scripts/fuzz.sh [seconds per target, default 20] [target...]
# scripts/test.sh runs every target for 20 seconds; run longer by hand, e.g.
#   bash scripts/fuzz.sh 1800 fuzz_level
# FUZZ_SEED fixes libFuzzer's random seed (the test command uses it for repeatable runs).
# New inputs that reach new code are kept in build-fuzz/corpus/<target>/ and used by the
# next run; a failing input is written to build-fuzz/artifacts/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
dir=build-fuzz

# Input sizes large enough for the nesting limits of scripts, XML and .level hierarchies.
declare -A max_len=(
  [fuzz_archive]=65536 [fuzz_ini]=65536 [fuzz_utf16]=16384 [fuzz_xml]=262144
  [fuzz_level]=262144 [fuzz_picture]=65536 [fuzz_compiler]=65536 [fuzz_vm]=65536
  [fuzz_progress]=65536 [fuzz_achievements]=16384 [fuzz_particles]=65536 [fuzz_model]=65536
  [fuzz_cutscene]=262144
)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_archive fuzz_ini fuzz_utf16 fuzz_xml fuzz_level fuzz_picture fuzz_compiler fuzz_vm
    fuzz_progress fuzz_achievements fuzz_particles fuzz_model fuzz_cutscene)
fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DENGINE_FUZZ=ON -DENGINE_TESTS=OFF -DCMAKE_BUILD_TYPE=Fuzz \
  -DCMAKE_C_FLAGS_FUZZ="-O1 -g" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}" make_seeds

# Seeds, made afresh: generated ones, then copies of the project's own files.
seeds="$dir/seeds"
rm -rf "$seeds"
"$dir/fuzz/make_seeds" "$seeds" "$PWD" >/dev/null
copy() {  # copy <target> <prefix byte or ""> <files...>
  local target=$1 prefix=$2
  shift 2
  mkdir -p "$seeds/$target"
  for f in "$@"; do
    [ -f "$f" ] || continue
    local out="$seeds/$target/$(echo "$f" | tr '/' '_')"
    if [ -n "$prefix" ]; then printf "$prefix" >"$out"; cat "$f" >>"$out"; else cp "$f" "$out"; fi
  done
}
shopt -s globstar nullglob
copy fuzz_ini "" sample/**/*.ini tests/fixtures/**/*.ini "$seeds"/ini/*
copy fuzz_utf16 "" sample/data_i18n/**/*.txt "$seeds"/utf16/*
copy fuzz_xml "" sample/**/*.xml tests/fixtures/**/*.xml "$seeds"/xml/*
copy fuzz_level "" sample/**/*.level "$seeds"/level/*
copy fuzz_picture "" "$seeds"/picture/*
copy fuzz_picture '\000' sample/**/*.png tests/fixtures/**/*.png
copy fuzz_picture '\001' sample/**/*.jpg tests/fixtures/**/*.jpg
copy fuzz_compiler "" tests/fixtures/**/*.pas "$seeds"/compiler/*
copy fuzz_vm "" "$seeds"/vm/*
copy fuzz_archive "" "$seeds"/archive/*
copy fuzz_progress "" "$seeds"/progress/*
copy fuzz_achievements "" "$seeds"/achievements/*
copy fuzz_particles "" "$seeds"/particles/*
copy fuzz_model "" "$seeds"/model/*
copy fuzz_cutscene "" "$seeds"/cutscene/*
copy fuzz_cutscene '\000' sample/**/*.cutscene
copy fuzz_cutscene '\001' sample/data/Cutscenes/**/*.xml

mkdir -p "$dir/artifacts" "$dir/logs"
failed=()
for target in "${targets[@]}"; do
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  log="$dir/logs/$target.log"
  echo "fuzz: $target for ${seconds}s"
  if ! "$dir/fuzz/$target" ${FUZZ_SEED:+-seed="$FUZZ_SEED"} -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" \
      "$corpus" "$seeds/$target" >"$log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$log"
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)" "$log" | tr '\n' ' ' || true
  echo
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]} (inputs in $dir/artifacts/, logs in $dir/logs/)"
  exit 1
fi
