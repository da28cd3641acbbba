#!/usr/bin/env bash
# Developer build: configures build/ when needed and builds the named targets
# (all when none are named). Builds are serialised with a lock, because the
# machines have two cores and two builds at once starve each other.
set -euo pipefail
cd "$(dirname "$0")/.."
exec 9>/tmp/fenmap-build.lock
flock 9
if [ ! -f build/build.ninja ] || [ "${RECONFIGURE:-0}" = 1 ]; then
  cmake -S . -B build -G Ninja -DWERROR=ON >/dev/null
fi
if [ $# -gt 0 ]; then
  targets=(); for t in "$@"; do targets+=(--target "$t"); done
  cmake --build build "${targets[@]}"
else
  cmake --build build
fi
