#!/usr/bin/env bash
# Sets up the machine, builds once, and runs the whole test suite under a virtual X display
# (its summary is the last thing printed). The suite includes the fuzz targets' replays
# (fuzz_replay.*): every seed and kept input through the same build. Fuzzing itself, with
# its own clang build, is scripts/fuzz.sh.
# A first argument that is not a CMake option names another build folder, and the options
# after it go to CMake, e.g. `scripts/test.sh build-asan -DENGINE_SANITIZE=ON` for the whole
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, or
# `scripts/test.sh build-tsan -DENGINE_TSAN=ON` under ThreadSanitizer (the races of system
# libraries that are not ours are suppressed by tests/tsan_suppressions.txt, which CTest and
# the program tests add to TSAN_OPTIONS: options set there beforehand, e.g. log_path, stay).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir=build
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  dir=$1
  shift
fi
# The engine is built for the tests with line tables only (-g1) instead of full debug
# information: backtraces keep their functions and lines, and an engine source compiles in
# a fifth to a third less time. Options given after the folder come later and so win.
# Warnings are errors here (but in the sanitizer builds), so that a new warning fails the test command
# (-DENGINE_WERROR=OFF after the folder builds with warnings as warnings).
bash scripts/build.sh "$dir" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DENGINE_WERROR=ON "$@"
bash scripts/prepare-sample.sh "$dir"
cd "$dir"
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
