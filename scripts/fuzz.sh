#!/usr/bin/env bash
# For people who fuzz: builds the fuzz targets of fuzz/targets.txt with clang and libFuzzer
# (AddressSanitizer and UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for a
# bounded time on its seeds (fuzz/seeds.sh) and kept inputs.
#   bash scripts/fuzz.sh [seconds per target, default 20] [target...]
# e.g. bash scripts/fuzz.sh 1800 fuzz_level
# The test command does not fuzz: it replays the same seeds and fuzz/corpus/ through the
# ordinary build (the fuzz_replay.* tests).
# FUZZ_SEED fixes libFuzzer's random seed, for repeatable runs.
# New inputs that reach new code are kept in build-fuzz/corpus/<target>/ and used by the
# next run; a failing input is written to build-fuzz/artifacts/ and the script fails. Copy
# an input worth keeping for good into fuzz/corpus/<target>/: the replay tests run it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
dir=build-fuzz

# The list's second column is the largest input libFuzzer makes for the target.
declare -A max_len=()
all=()
while read -r name len _; do
  case $name in ''|'#'*) continue ;; esac
  max_len[$name]=$len
  all+=("$name")
done <fuzz/targets.txt
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=("${all[@]}"); fi
for target in "${targets[@]}"; do
  if [ -z "${max_len[$target]:-}" ]; then
    echo "fuzz: $target is not in fuzz/targets.txt" >&2
    exit 2
  fi
done

cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DENGINE_FUZZ=ON -DENGINE_TESTS=OFF -DCMAKE_BUILD_TYPE=Fuzz \
  -DCMAKE_C_FLAGS_FUZZ="-O1 -g" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}" make_seeds

seeds="$dir/seeds"
bash fuzz/seeds.sh "$dir/fuzz/make_seeds" "$seeds" "${targets[@]}"

mkdir -p "$dir/artifacts" "$dir/logs"
failed=()
for target in "${targets[@]}"; do
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  kept=()
  if [ -d "fuzz/corpus/$target" ]; then kept=("fuzz/corpus/$target"); fi
  log="$dir/logs/$target.log"
  echo "fuzz: $target for ${seconds}s"
  if ! "$dir/fuzz/$target" ${FUZZ_SEED:+-seed="$FUZZ_SEED"} -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" \
      "$corpus" "$seeds/$target" "${kept[@]}" >"$log" 2>&1; then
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
