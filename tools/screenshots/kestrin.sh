#!/usr/bin/env bash
# Takes docs/kestrin.png: the real calculator under a virtual X display, started from saved
# settings (122 W, 37 N, elevation 1200 m, date 2003.5, North American 1927) in a scratch
# configuration folder. Needs xvfb-run and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath -m "${1:-docs/kestrin.png}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cfg/Brantel"
dat=$(python3 -c "import struct; print(struct.unpack('<i', struct.pack('<f', 2003.5))[0])")
printf '[2.0.0.0]\nLon=-122\nLat=37\nElv=1200\nDat=%s\nDtm=13\n' "$dat" >"$work/cfg/Brantel/Kestrin.conf"
cat >"$work/shot.sh" <<SHOT
export XDG_CONFIG_HOME="$work/cfg"
"$PWD/build/bin/kestrin" &
pid=\$!
sleep 4
# The window starts centred on the screen; the black of the bare root window around it is
# trimmed away.
import -window root "$work/root.png"
convert "$work/root.png" -trim +repage "$out"
kill \$pid
SHOT
xvfb-run -a -s "-screen 0 900x650x24" bash "$work/shot.sh"
echo "wrote $out"
