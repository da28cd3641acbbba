#!/usr/bin/env bash
# Takes docs/fenmap-host.png: the host's first start as ./run.sh makes it (the demonstration
# installation, its first-start session, fresh settings) under a virtual X display, with no
# window manager; the window is placed at the screen's corner. Needs a built tree, xvfb-run
# and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath -m "${1:-docs/fenmap-host.png}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash tools/natural-earth-shapefiles.sh build/testdata/naturalearth
build/bin/fenmap-demo-install "$work/demo" --layers build/testdata/naturalearth
build/bin/fenmap-demo-db create --db "sqlite:$work/demo/Data/main.sqlite" >/dev/null
cat >"$work/shot.sh" <<SHOT
export XDG_CONFIG_HOME="$work/cfg" FENMAP_HOME="$work/demo"
unset FENMAP_DB
"$PWD/build/bin/fenmap-host" --timing &
pid=\$!
sleep 5
import -window root -crop 1100x745+0+0 "$out"
kill \$pid
SHOT
xvfb-run -a -s "-screen 0 1200x800x24" bash "$work/shot.sh"
echo "wrote $out"
