#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# A second build runs the tests of the headless libraries under
# AddressSanitizer and UndefinedBehaviorSanitizer; a third (clang) runs each
# fuzz target briefly. A test skipped without leave (tools/skip-allowlist.txt) fails the run.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup-env.sh
install_packages
configure_and_build build -DWERROR=ON
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
start_test_services
trap stop_test_services EXIT
# ctest-checked.sh fails the run on a test skipped that tools/skip-allowlist.txt does not allow.
tools/ctest-checked.sh build --output-on-failure -j2 --timeout 900
configure_and_build build-asan -DWERROR=ON -DSANITIZE=ON -DBUILD_GUI=OFF -DBUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 tools/ctest-checked.sh build-asan --output-on-failure -j2 --timeout 1800
if [ -n "$(ls fuzz/*/CMakeLists.txt 2>/dev/null)" ]; then
  tools/fuzz.sh build
  tools/fuzz.sh smoke "${FUZZ_SECONDS:-10}"
fi
