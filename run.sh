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
# The main program: the map control's host on a demonstration installation (Natural Earth
# layers as shapefiles, the sample mission's layers, the demo incident database). Without a
# desktop build the batch calculator runs on a sample list.
if [ -x build/bin/fenmap-host ]; then
  demo=${FENMAP_DEMO_DIR:-$PWD/build/demo-install}
  bash tools/natural-earth-shapefiles.sh build/testdata/naturalearth
  build/bin/fenmap-demo-install "$demo" --layers build/testdata/naturalearth
  [ -f "$demo/Data/main.sqlite" ] || build/bin/fenmap-demo-db create --db "sqlite:$demo/Data/main.sqlite"
  if [ "${1:-}" = main ]; then shift; fi
  FENMAP_HOME=$demo exec build/bin/fenmap-host "$@"
fi
exec build/bin/kestrin-cli < tools/sample-positions.txt
