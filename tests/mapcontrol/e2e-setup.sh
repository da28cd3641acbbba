# Sourced by the end-to-end scripts of fenmap-host (with bin and src set): a scratch folder
# ($work, removed at exit), an offscreen display, settings and data folders inside it, no
# incident database from the environment, and a demonstration installation in $demo with
# its SQLite incident database. The Natural Earth layers join the installation when they can
# be had; FENMAP_DEMO_LAYER names the layer a script adds first.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$work/run" && chmod 700 "$work/run"
unset FENMAP_DB
fail=0

layers=$src/build/testdata/naturalearth
bash "$src/tools/natural-earth-shapefiles.sh" "$layers" >/dev/null 2>&1
demo=$work/demo
if [ -f "$layers/states_provinces.shp" ]; then
  "$bin/fenmap-demo-install" "$demo" --layers "$layers" >/dev/null
  export FENMAP_DEMO_LAYER=states_provinces.shp
else
  "$bin/fenmap-demo-install" "$demo" >/dev/null
  export FENMAP_DEMO_LAYER=DefaultTrails.shp
fi
"$bin/fenmap-demo-db" create --db "sqlite:$demo/Data/main.sqlite" >/dev/null
