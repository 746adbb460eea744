#!/usr/bin/env bash
# Sets up the machine, builds, and starts the engine on the sample data. The program opens
# on the title screen; words given here are passed on to it (for example LAUNCH_LEVEL STUDY).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
bash scripts/prepare-sample.sh build
cd sample
exec ../build/scrivel "$@"
