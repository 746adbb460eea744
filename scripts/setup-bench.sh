#!/usr/bin/env bash
# Installs the dependencies of the benchmark programs under bench/ (not needed to
# build or test the engine): the Lua 5.4 interpreter that the script VM benchmark
# compares against, and valgrind, whose instruction counts are the stable figures
# of docs/performance.md. Quick when everything is present: it asks dpkg first
# and calls apt only for what is absent.
set -euo pipefail

PACKAGES=(
  lua5.4
  valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup-bench: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
