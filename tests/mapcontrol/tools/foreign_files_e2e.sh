#!/usr/bin/env bash
# End to end in fenmap-host, offscreen (foreign-files-session.js): a mission area named
# "Гора Łysica 北" in Cyrillic, Polish and Chinese letters drawn through the record dialogs
# is read back by ogrinfo from the mission layer (UTF-8, declared by its .cpg) and with
# sqlite3 from the database, and found again after a restart; then a template written by
# ogr2ogr without "Name" and "Color" is loaded by control.OpenConfigfile.
#   foreign_files_e2e.sh BINDIR SOURCEDIR
set -uo pipefail
bin=$1
src=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$src/tests/mapcontrol/e2e-setup.sh"
check() { # check WHAT COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; fail=1; return 1; fi
}
export FENMAP_HOME=$demo
name="Гора Łysica 北"
gis=$demo/GIS/Data
host() { # host PHASE OUTPUT
  PHASE=$1 "$bin/fenmap-host" -platform offscreen --settings "$work/a.ini" \
    --script "$here/foreign-files-session.js" >"$work/$2" 2>&1
}

host draw out1.txt
check "area drawn through the dialogs" grep -qF "area drawn as $name" "$work/out1.txt" || cat "$work/out1.txt"
check "mission layer declares UTF-8" grep -qx "UTF-8" "$gis/Mission11ply.cpg"
check "ogrinfo reads the name back" grep -qF "Name (String) = $name" <(ogrinfo -ro -al -q "$gis/Mission11ply.shp")
check "database row" test "$(sqlite3 "$demo/Data/main.sqlite" "SELECT carea_name FROM ms_area WHERE imissid = 11")" = "$name"

host restart out2.txt
check "restart finds the area by its name" grep -qF "restart found $name" "$work/out2.txt" || cat "$work/out2.txt"

pre=$gis/Pre-Config
mkdir -p "$pre"
printf 'WKT,Label\n"LINESTRING (-123.05 37.0,-123.0 37.02)",ridge\n' >"$work/ln.csv"
printf 'WKT,Kind\n"POLYGON ((-123.05 37.0,-123.0 37.0,-123.0 37.02,-123.05 37.0))",lake\n' >"$work/ply.csv"
ogr2ogr -f "ESRI Shapefile" -a_srs EPSG:4008 "$pre/Foreignln.shp" "$work/ln.csv" &&
  ogr2ogr -f "ESRI Shapefile" -a_srs EPSG:4008 "$pre/Foreignply.shp" "$work/ply.csv" ||
  { echo "FAIL ogr2ogr"; fail=1; }
check "template has no Name or Color" bash -c "! ogrinfo -ro -so -al '$pre/Foreignln.shp' | grep -qE '^(Name|Color):'"
host template out3.txt
check "template without Name/Color loads" grep -q "template loaded with defaults" "$work/out3.txt" || cat "$work/out3.txt"
exit $fail
