#!/usr/bin/env bash
# Sets up the machine, builds, and starts the engine on the sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
bash scripts/prepare-sample.sh build
cd sample
# Until the menus exist, the level launch words open the first screen set.
if [ $# -eq 0 ]; then set -- LAUNCH_LEVEL STUDY; fi
exec ../build/scrivel "$@"
