#!/usr/bin/env bash
# Takes the README's pictures of fenmap-host's menus and of Go to: the real program on the
# demonstration installation (fresh settings, its first-start session) under a virtual X display
# with no window manager, driven with xdotool as a person would: Alt+F and Alt+M open the File
# and Map menus, Map > Go to... gets an MGRS reference typed in, and the pointer rests on the
# point the map was centred on, so that the status bar reads its position. Each picture is the
# window, cut from the screen with ImageMagick's import.
#   tools/screenshots/host-menus.sh [OUTDIR]    (default docs; needs a built tree, xvfb-run,
#                                                xdotool, xwininfo and import)
# Writes OUTDIR/fenmap-host-file-menu.png, fenmap-host-map-menu.png, fenmap-host-goto.png and
# fenmap-host-goto-done.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
outdir=$(realpath -m "${1:-docs}")
mkdir -p "$outdir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash tools/natural-earth-shapefiles.sh build/testdata/naturalearth >/dev/null
build/bin/fenmap-demo-install "$work/demo" --layers build/testdata/naturalearth >/dev/null
build/bin/fenmap-demo-db create --db "sqlite:$work/demo/Data/main.sqlite" >/dev/null
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
cat >"$work/shot.sh" <<'SHOT'
set -euo pipefail
src=$1 work=$2 outdir=$3
export HOME=$work/home XDG_CONFIG_HOME=$work/cfg XDG_RUNTIME_DIR=$work/run FENMAP_HOME=$work/demo
unset FENMAP_DB QT_QPA_PLATFORM
ini=$work/shot.ini
# The pointer stays off the window (which opens at the screen's corner) until it is wanted.
xdotool mousemove 1279 899
"$src/build/bin/fenmap-host" -platform xcb --settings "$ini" >"$work/host.txt" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
fail() { echo "host-menus: $*" >&2; cat "$work/host.txt" >&2; exit 1; }
# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_until() {
  local tries=$(($1 * 20))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ $tries -gt 0 ] || return 1
    sleep 0.05
  done
}
popup() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" --name ''); do
    [[ $(xwininfo -id "$w") == *"Override Redirect State: yes"* ]] && return 0
  done
  return 1
}
no_popup() { ! popup; }
drawn() { grep -q '\\Extent=' "$ini" 2>/dev/null; }
main=$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$pid" --name ' - fenmap$' | head -n1)
[ -n "$main" ] || fail "no main window"
wait_until 60 drawn || fail "the map has no extent"
eval "$(xdotool getwindowgeometry --shell "$main")"
# The map is drawn in a thread of its own: the pictures wait until its part of the window
# shows more than the background.
painted() {
  [ "$(import -window root -crop "600x500+$((X + 300))+$((Y + 60))" -format %k info:)" -gt 4 ]
}
wait_until 60 painted || fail "the map was never painted"
geometry=${WIDTH}x${HEIGHT}+${X}+${Y}
others=$(xdotool search --onlyvisible --pid "$pid" --name . | grep -vx "$main" || true)
[ -z "$others" ] || fail "another window is open at start: $(xdotool getwindowname "${others%%$'\n'*}")"
# shot NAME: the window as the screen shows it now.
shot() { import -window root -crop "$geometry" +repage "$outdir/$1"; }

for m in f:fenmap-host-file-menu.png m:fenmap-host-map-menu.png; do
  xdotool windowfocus --sync "$main" key "alt+${m%%:*}"
  wait_until 10 popup || fail "Alt+${m%%:*} opened no menu"
  shot "${m#*:}"
  xdotool key Escape
  wait_until 10 no_popup || fail "the menu stayed open"
done

before=$(grep '\\Extent=' "$ini")
xdotool windowfocus --sync "$main" key alt+m
wait_until 10 popup || fail "Alt+M opened no menu"
xdotool key g
form=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$pid" --name '^Go to$' | head -n1)
[ -n "$form" ] || fail "no Go to form"
xdotool windowfocus --sync "$form" type --delay 5 "10T ER 99000 22000"
shot fenmap-host-goto.png
xdotool key Return
moved() { ! grep -qxF "$before" "$ini"; }
wait_until 30 moved || fail "Go to did not move the map"
# The map's middle in the 1100 x 720 window, where Go to put the reference and its mark: the
# pointer rests there, and the picture is taken once the status bar has changed to read it.
status_bar() { import -window root -crop "${WIDTH}x18+${X}+$((Y + HEIGHT - 18))" png:- | md5sum; }
bar=$(status_bar)
xdotool mousemove $((X + 667)) $((Y + 373))
bar_changed() { [ "$(status_bar)" != "$bar" ]; }
wait_until 30 bar_changed || fail "the status bar does not follow the pointer"
shot fenmap-host-goto-done.png
xdotool windowfocus --sync "$main" key ctrl+q
wait $pid
trap - EXIT
SHOT
xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/shot.sh" "$PWD" "$work" "$outdir"
for f in file-menu map-menu goto goto-done; do
  echo "wrote $outdir/fenmap-host-$f.png ($(stat -c %s "$outdir/fenmap-host-$f.png") bytes)"
done
