#!/usr/bin/env bash
# Sets up the machine, builds, runs the fuzz targets for a short while each, then the whole
# test suite under a virtual X display (its summary is the last thing printed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build "$@"
bash scripts/prepare-sample.sh build
# The readers of outside data, fuzzed for a short bounded time each (see scripts/fuzz.sh);
# a fixed seed keeps these short runs repeatable.
FUZZ_SEED=1 bash scripts/fuzz.sh 20
cd build
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
