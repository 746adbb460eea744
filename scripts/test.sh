#!/usr/bin/env bash
# Sets up the machine, builds once, and runs the whole test suite under a virtual X display
# (its summary is the last thing printed). The suite includes the fuzz targets' replays
# (fuzz_replay.*): every seed and kept input through the same build. Fuzzing itself, with
# its own clang build, is scripts/fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build "$@"
bash scripts/prepare-sample.sh build
cd build
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
