#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as first argument).
# Extra arguments go to CMake, e.g. -DENGINE_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
