#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program.
#   ./run.sh           the main program
#   ./run.sh kestrin   the declination calculator
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup-env.sh
install_packages
configure_and_build build
what="${1:-main}"
case "$what" in
  kestrin)
    if [ -x build/bin/kestrin ]; then exec build/bin/kestrin "${@:2}"; fi
    ;;
esac
# Until the map host exists, the main program is the calculator; without a
# desktop build the batch calculator runs on a sample list.
if [ -x build/bin/kestrin ]; then exec build/bin/kestrin; fi
exec build/bin/kestrin-cli < tools/sample-positions.txt
