#!/usr/bin/env bash
# A long soak of the real program on random routes (the suite runs a one-minute one,
# SoakProgram in tests/core/soak_program_test.cpp): random clicks, drags, keys and typed
# text across the title, the menus, the profile screens, the scenes and close-ups, on an X
# server of its own, failing on a crash, a sanitizer report, a hang or an error line in
# the log.
#   bash scripts/soak.sh [minutes of play, default 30] [build folder, default build] [seed]
# e.g. bash scripts/soak.sh 30 build-asan   (after bash scripts/build.sh build-asan -DENGINE_SANITIZE=ON)
# Without a seed it draws a new one; the seed is printed at the start and with every fault,
# and giving it again replays the same moves. The figures (seed, time, moves, starts, screens reached, faults) are written to
# <build folder>/soak-report.txt and the output to <build folder>/soak.log.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-30}
dir=${2:-build}
seed=${3:-random}
if [ ! -x "$dir/test_core" ] || [ ! -x "$dir/scrivel" ]; then
  echo "no test_core or scrivel in $dir: build it first (bash scripts/build.sh $dir ...)" >&2
  exit 2
fi
bash scripts/prepare-sample.sh "$dir" >/dev/null
export SDL_AUDIODRIVER=dummy
export SOAK_SECONDS=$((minutes * 60))
export SOAK_REPORT="$PWD/$dir/soak-report.txt"
export SOAK_SEED=$seed
rm -f "$SOAK_REPORT"
status=0
"$dir/test_core" --gtest_filter='SoakProgram.*' 2>&1 | tee "$dir/soak.log" || status=$?
echo "figures: $SOAK_REPORT"
exit "$status"
