#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as first argument).
# Extra arguments go to CMake, e.g. -DENGINE_SANITIZE=ON (AddressSanitizer and
# UndefinedBehaviorSanitizer) or -DENGINE_TSAN=ON (ThreadSanitizer); the two exclude each
# other, so give each its own build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
