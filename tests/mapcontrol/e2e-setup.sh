# Sourced by the end-to-end scripts of fenmap-host (with bin and src set): a scratch folder
# ($work, removed at exit), an offscreen display, settings and data folders inside it, no
# incident database from the environment, and a demonstration installation in $demo with
# its SQLite incident database. The Natural Earth layers join the installation when they can
# be had; FENMAP_DEMO_LAYER names the layer a script adds first.
#
# Helpers for the scripts:
#   require_tools NAME...  exit 77 (skipped) when a reference tool is not installed
#   tool NAME ARGS...      runs a reference tool; when it exits with an error the script fails
#                          at its end, even when the call sat in a pipeline or a subshell
#   set_up WHAT CMD...     runs a set-up step; when it fails, the script fails at once
#   run_host NAME FILE TEXT [VAR=VALUE...]
#                          runs fenmap-host offscreen on the demo installation with the
#                          script FILE; it passes when the host exits 0 and printed TEXT
work=$(mktemp -d)
e2e_finish() {
  local rc=$?
  if [ -s "$work/.tool-failures" ]; then
    cat "$work/.tool-failures"
    [ "$rc" = 0 ] && rc=1
  fi
  rm -rf "$work"
  exit "$rc"
}
trap e2e_finish EXIT
require_tools() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || { echo "skip: $t is not installed"; exit 77; }
  done
}
tool() {
  # The output is passed on once the tool has ended, so that a reader that stops early (grep -q)
  # cannot make the tool itself fail.
  local rc out err
  out=$(mktemp "$work/.tool-XXXXXX")
  err=$(mktemp "$work/.tool-XXXXXX")
  "$@" >"$out" 2>"$err"
  rc=$?
  cat "$err" >&2
  if [ $rc -ne 0 ]; then
    { echo "FAIL reference tool: $* (exit status $rc)"; cat "$err"; } >>"$work/.tool-failures"
  fi
  cat "$out"
  rm -f "$out" "$err"
  return $rc
}
set_up() {
  local what=$1
  shift
  "$@" >"$work/.set-up.txt" 2>&1 || {
    local rc=$?
    echo "FAIL set-up: $what (exit status $rc)"
    cat "$work/.set-up.txt"
    exit 1
  }
}
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$work/run" && chmod 700 "$work/run"
unset FENMAP_DB
fail=0

layers=$src/build/testdata/naturalearth
bash "$src/tools/natural-earth-shapefiles.sh" "$layers" >/dev/null 2>&1
demo=$work/demo
if [ -f "$layers/states_provinces.shp" ]; then
  set_up "demo installation" "$bin/fenmap-demo-install" "$demo" --layers "$layers"
  export FENMAP_DEMO_LAYER=states_provinces.shp
else
  set_up "demo installation" "$bin/fenmap-demo-install" "$demo"
  export FENMAP_DEMO_LAYER=DefaultTrails.shp
fi
set_up "demo database" "$bin/fenmap-demo-db" create --db "sqlite:$demo/Data/main.sqlite"

run_host() {
  local name=$1 script=$2 text=$3
  shift 3
  env FENMAP_HOME="$demo" "$@" "$bin/fenmap-host" -platform offscreen \
    --settings "$work/$name.ini" --script "$script" >"$work/$name.txt" 2>&1
  local rc=$?
  if [ $rc -ne 0 ] || ! grep -q "$text" "$work/$name.txt"; then
    echo "FAIL $name (exit code $rc)"; cat "$work/$name.txt"; fail=1
  else
    echo "ok   $name"
  fi
}
