#!/usr/bin/env bash
# Runs ctest in a build folder and then fails the run when a test was skipped that is not on
# the allow-list (tools/check-skips.py; SKIP_ALLOWLIST names another list).
#
#     tools/ctest-checked.sh BUILD_DIR [ctest options...]
#
# Exit status: ctest's when it failed, else the checker's (1: an unexpected skip).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
shift
junit="$(cd "$build" && pwd)/ctest-junit.xml"
rm -f "$junit"
ctest --test-dir "$build" --output-junit "$junit" "$@"
status=$?
if [ ! -f "$junit" ]; then
  echo "ctest-checked: ctest wrote no results to $junit" >&2
  exit $(( status != 0 ? status : 2 ))
fi
python3 "$here/check-skips.py" "$junit" "${SKIP_ALLOWLIST:-$here/skip-allowlist.txt}"
checked=$?
if [ $status -ne 0 ]; then
  exit $status
fi
exit $checked
