#!/usr/bin/env bash
# Sets up the machine, builds, and runs the whole test suite under a virtual X display,
# then runs the fuzz targets for a short while each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build "$@"
bash scripts/prepare-sample.sh build
cd build
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
cd ..
# The readers of outside data, fuzzed for a short bounded time each (see scripts/fuzz.sh).
bash scripts/fuzz.sh 20
