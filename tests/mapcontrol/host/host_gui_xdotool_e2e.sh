#!/usr/bin/env bash
# fenmap-host used as a person uses it: the real program on a virtual X server (Xvfb, no window
# manager) on the demonstration installation, driven only with the keyboard and the mouse
# through xdotool. The File, Map, Plan, GPS and Help menus open with their Alt keys; File > Add
# layer... takes a typed file name; Map > Go to... takes a typed MGRS reference and centres the
# map there (and names the accepted forms for a text it cannot read); the zoom tools act on a
# drag and a click on the map; Help > About is opened with the mouse; F1, Plan > Data console...
# and GPS > NMEA playback... open their windows; File > Quit ends the program. What the map
# shows is read from the session file the host writes at every change.
#   host_gui_xdotool_e2e.sh BINDIR SOURCEDIR [SHARED_DATA_DIR]
set -uo pipefail
bin=$1
src=$2
SHARED_DATA=${3:-$src/../shared/data}
source "$src/tests/mapcontrol/e2e-setup.sh"
require_tools Xvfb xdotool xwininfo

ini=$work/gui.ini
xvfb_pid=
host_pid=
gui_finish() {
  local rc=$?
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  (exit $rc)
  e2e_finish
}
trap gui_finish EXIT

# FENMAP_GUI_FAILSHOT=FILE.png keeps a picture of the screen at a failure.
die() {
  echo "FAIL $*"
  [ -n "${FENMAP_GUI_FAILSHOT:-}" ] && import -window root "$FENMAP_GUI_FAILSHOT"
  if [ -n "$host_pid" ]; then
    echo "--- the host's windows on the screen:"
    local w
    for w in $(xdotool search --onlyvisible --pid "$host_pid" --name .); do
      echo "\"$(xdotool getwindowname "$w")\""
    done
  fi
  echo "--- host output:"; cat "$work/host.txt" 2>/dev/null
  exit 1
}

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds; false when the time runs out.
wait_until() {
  local tries=$(($1 * 20))
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ $tries -gt 0 ] || return 1
    sleep 0.05
  done
}

# The display: Xvfb picks a free display number itself and writes it to the file.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.txt" 2>&1 &
xvfb_pid=$!
wait_until 30 test -s "$work/display" || { cat "$work/xvfb.txt"; die "Xvfb did not start"; }
export DISPLAY=:$(head -n1 "$work/display")

# The pointer waits outside the window (which opens at the screen's corner) until the first
# step: a move over the map while the session is still being restored is answered with the
# "error has occured within the map mousemove function" box, a fault of its own.
xdotool mousemove 1279 899
mkdir -p "$work/home"
env -u QT_QPA_PLATFORM HOME="$work/home" FENMAP_HOME="$demo" "$bin/fenmap-host" -platform xcb \
  --settings "$ini" >"$work/host.txt" 2>&1 &
host_pid=$!

# visible_window REGEX: the id of the host's shown window whose name matches, waiting for it.
visible_window() {
  timeout 30 xdotool search --sync --all --onlyvisible --pid "$host_pid" --name "$1" | head -n1
}
window_shown() {
  xdotool search --all --onlyvisible --pid "$host_pid" --name "$1" >/dev/null
}
window_gone() { ! window_shown "$1"; }
# The geometry of the drop-down menu showing now (X, Y, WIDTH, HEIGHT as shell assignments):
# the host's shown window that passes by the window manager (a pop-up; Qt marks the window type
# only at a menu's first showing).
dropdown() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$host_pid" --name ''); do
    if [[ $(xwininfo -id "$w") == *"Override Redirect State: yes"* ]]; then
      xdotool getwindowgeometry --shell "$w"
      return 0
    fi
  done
  return 1
}
no_dropdown() { ! dropdown >/dev/null; }
# The extent the session file holds: "left top right bottom".
extent() { sed -n 's/^.*\\Extent=//p' "$ini" 2>/dev/null | tr -d ','; }
extent_is_not() { [ -n "$(extent)" ] && [ "$(extent)" != "$1" ]; }
# check_extent OLD NEW AWK_CONDITION WHAT: the condition over o[1..4], n[1..4] and the widths
# and heights ow, oh, nw, nh and centres ox, oy, nx, ny.
check_extent() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, o, " "); split(b, n, " ")
      ow = o[3] - o[1]; oh = o[2] - o[4]; nw = n[3] - n[1]; nh = n[2] - n[4]
      ox = (o[1] + o[3]) / 2; oy = (o[2] + o[4]) / 2; nx = (n[1] + n[3]) / 2; ny = (n[2] + n[4]) / 2
      exit !('"$3"') }' || die "$4 (extent before: $1; after: $2)"
}
# A person clicks into the main window before typing: without a window manager the keyboard
# focus stays where the last dialog left it.
focus_main() { xdotool windowfocus --sync "$main"; }
# menu_entry MENU_KEY ENTRY_KEY...: opens a menu with Alt+MENU_KEY and, once it shows, presses
# the keys that choose an entry.
menu_entry() {
  local m=$1
  shift
  focus_main
  xdotool key "alt+$m"
  wait_until 30 dropdown >/dev/null || die "Alt+${m^^} opens no menu"
  xdotool key "$@"
  wait_until 30 no_dropdown || die "the menu of Alt+${m^^} stays open after $*"
}

main=$(visible_window ' - fenmap$')
[ -n "$main" ] || die "the host's main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/main_/')"
wait_until 60 extent_is_not "" || die "the host wrote no session"
# Nothing stands in front of the map at start (a message box there takes every key).
others=$(xdotool search --onlyvisible --pid "$host_pid" --name . | grep -vx "$main")
[ -z "$others" ] || die "the host starts with another window in front of it"
echo "ok   the host is up: $(xdotool getwindowname "$main")"

# The menus in the bar, opened with their Alt keys, left to right.
last_x=-1
for m in f:File m:Map p:Plan g:GPS h:Help; do
  key=${m%%:*} name=${m#*:}
  focus_main
  xdotool key "alt+$key"
  wait_until 30 dropdown >/dev/null || die "Alt+${key^^} opens no menu: no $name menu"
  eval "$(dropdown)"
  [ "$X" -gt "$last_x" ] || die "the $name menu is not right of the one before it"
  last_x=$X
  eval "${name}_X=$X ${name}_Y=$Y ${name}_H=$HEIGHT"
  xdotool key Escape
  wait_until 30 no_dropdown || die "Escape leaves the $name menu open"
done
echo "ok   File, Map, Plan, GPS and Help open with Alt+F, Alt+M, Alt+P, Alt+G, Alt+H"

# File > Add layer...: the file name typed into the file dialog.
menu_entry f l
dialog=$(visible_window '^Select file for new layer$')
[ -n "$dialog" ] || die "File > Add layer... (Alt+F L) shows no file dialog"
xdotool windowfocus --sync "$dialog" type --delay 5 "$demo/GIS/Data/DefaultTrails.shp"
xdotool key Return
layer_added() { grep -q '\\File=.*/DefaultTrails\.shp$' "$ini"; }
wait_until 30 layer_added || die "File > Add layer... did not add DefaultTrails.shp"
echo "ok   File > Add layer... added the typed file"

# Map > Go to...: an MGRS reference typed as people write it; the map (UTM zone 10N on WGS 84)
# is centred on the middle of its 1 m square.
before=$(extent)
menu_entry m g
dialog=$(visible_window '^Go to$')
[ -n "$dialog" ] || die "Map > Go to... (Alt+M G) shows no Go to form"
xdotool windowfocus --sync "$dialog" key ctrl+a
xdotool type --delay 5 "10T ER 99000 22000"
xdotool key Return
wait_until 30 extent_is_not "$before" || die "Go to 10T ER 99000 22000 did not move the map"
gone=$(extent)
check_extent "$before" "$gone" \
  'sqrt((nx - 599000.5) ^ 2 + (ny - 5022000.5) ^ 2) < 2 && (nw - ow) ^ 2 < 1 && (nh - oh) ^ 2 < 1' \
  "Go to did not centre the map on 599000.5 E 5022000.5 N at the same scale"
echo "ok   Map > Go to... centred the map on the typed MGRS reference"

# A text Go to cannot read: the form closes, a message names the accepted forms, the map stays.
menu_entry m g
dialog=$(visible_window '^Go to$')
[ -n "$dialog" ] || die "Map > Go to... shows no Go to form the second time"
xdotool windowfocus --sync "$dialog" key ctrl+a
xdotool type --delay 5 "behind the old barn"
xdotool key Return
form_closed() { [[ $'\n'$(xdotool search --onlyvisible --name '^Go to$')$'\n' != *$'\n'$dialog$'\n'* ]]; }
wait_until 30 form_closed || die "the Go to form stays open after Return"
message=$(visible_window '^Go to$')
[ -n "$message" ] && [ "$message" != "$dialog" ] ||
  die "an unreadable position gets no message"
xdotool windowfocus --sync "$message" key Return
wait_until 30 window_gone '^Go to$' || die "the Go to message does not close with Return"
[ "$(extent)" = "$gone" ] || die "an unreadable position moved the map: $(extent)"
echo "ok   Map > Go to... answers an unreadable position with a message and leaves the map"

# Map > Zoom in (click or drag), chosen with the arrow keys (fourth entry), then a rectangle
# dragged on the map right of and above its middle: the map shows that rectangle.
map_x() { echo $((main_X + main_WIDTH * $1 / 100)); }
map_y() { echo $((main_Y + main_HEIGHT * $1 / 100)); }
before=$(extent)
menu_entry m Down Down Down Return
xdotool mousemove "$(map_x 64)" "$(map_y 20)" mousedown 1 \
  mousemove "$(map_x 72)" "$(map_y 30)" mousemove "$(map_x 82)" "$(map_y 40)" mouseup 1
wait_until 30 extent_is_not "$before" || die "a rectangle dragged with Zoom in changed nothing"
zoomed=$(extent)
check_extent "$before" "$zoomed" \
  'nw > 0.05 * ow && nw < 0.4 * ow && n[1] >= o[1] && n[3] <= o[3] && n[4] >= o[4] && n[2] <= o[2] && nx > ox && ny > oy' \
  "Zoom in did not show the dragged rectangle (right of and above the middle, inside the map)"
echo "ok   Map > Zoom in: the dragged rectangle fills the map"

# Map > Zoom out (click), the fifth entry, then a click left of and below the middle: twice the
# width and height around the clicked point.
menu_entry m Down Down Down Down Return
xdotool mousemove "$(map_x 35)" "$(map_y 75)" click 1
wait_until 30 extent_is_not "$zoomed" || die "a click with Zoom out changed nothing"
check_extent "$zoomed" "$(extent)" \
  '(nw / ow - 2) ^ 2 < 1e-4 && (nh / oh - 2) ^ 2 < 1e-4 && nx < ox && ny < oy && nx > o[1] && ny > o[4]' \
  "Zoom out did not double the extent around the clicked point (left of and below the middle)"
echo "ok   Map > Zoom out: a click doubles the extent around the clicked point"

# Help > About fenmap with the mouse: the Help title in the menu bar (where Alt+H opened its
# menu), then the second entry.
xdotool mousemove $((Help_X + 10)) $(((main_Y + Help_Y) / 2)) click 1
wait_until 30 dropdown >/dev/null || die "a click on Help opens no menu"
eval "$(dropdown)"
xdotool mousemove $((X + 30)) $((Y + HEIGHT * 3 / 4)) click 1
about=$(visible_window '^About fenmap$')
[ -n "$about" ] || die "Help > About fenmap (mouse) shows no About window"
xdotool windowfocus --sync "$about" key Return
wait_until 30 window_gone '^About fenmap$' || die "the About window does not close with Return"
echo "ok   Help > About fenmap opened with the mouse and closed with Return"

# F1, Plan > Data console... and GPS > NMEA playback... open their windows; Escape closes them.
for k in "F1:^fenmap help$" "p c:^Data  Console $" "g n:^Plot NMEA 0183 GPS File$"; do
  keys=${k%%:*} title=${k#*:}
  if [ "$keys" = F1 ]; then
    focus_main
    xdotool key F1
  else
    # shellcheck disable=SC2086
    menu_entry $keys
  fi
  w=$(visible_window "$title")
  [ -n "$w" ] || die "$keys shows no window named \"$title\""
  xdotool windowfocus --sync "$w" key Escape
  wait_until 30 window_gone "$title" || die "\"$title\" does not close with Escape"
done
echo "ok   F1, Plan > Data console... and GPS > NMEA playback... open their windows"

# File > Quit: the program ends cleanly; the session file keeps the added layer and the extent.
last=$(extent)
menu_entry f q
host_ended() { ! kill -0 "$host_pid" 2>/dev/null; }
wait_until 30 host_ended || die "File > Quit (Alt+F Q) did not end the host"
wait "$host_pid"
code=$?
host_pid=
[ $code = 0 ] || die "the host ended with exit code $code after File > Quit"
layer_added && [ "$(extent)" = "$last" ] || die "the session file lost the layer or the extent"
echo "ok   File > Quit ends the host; the session keeps the layer and the extent"
exit 0
