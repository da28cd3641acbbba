#!/usr/bin/env bash
# Writes the Natural Earth layers "countries" and "states_provinces" of QGIS's world map as
# shapefiles into DEST (default build/testdata/naturalearth), for the map component's tests
# and benchmark. The source is /usr/share/qgis/resources/data/world_map.gpkg from Debian's
# package qgis-common: used in place when installed, otherwise fetched once with
# `apt-get download` (no installation) and unpacked into a cache folder.
# Always exits 0: when the data cannot be had, the tests that need it skip with a message.
set -uo pipefail
dest=${1:-build/testdata/naturalearth}
cache=${FENMAP_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/fenmap}
gpkg_rel=usr/share/qgis/resources/data/world_map.gpkg

if [ -f "$dest/states_provinces.shp" ] && [ -f "$dest/countries.shp" ]; then
  exit 0
fi
gpkg=""
for candidate in "/$gpkg_rel" "$cache/qgis-common/$gpkg_rel"; do
  if [ -f "$candidate" ]; then gpkg=$candidate; break; fi
done
if [ -z "$gpkg" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # A fresh machine may have no package lists yet: read them once and try again.
  if ! (cd "$work" && timeout 300 apt-get download qgis-common >/dev/null 2>&1) &&
     [ "$(id -u)" -eq 0 ]; then
    timeout 300 apt-get update -qq >/dev/null 2>&1
  fi
  if ls "$work"/qgis-common_*.deb >/dev/null 2>&1 ||
     (cd "$work" && timeout 300 apt-get download qgis-common >/dev/null 2>&1); then
    mkdir -p "$cache/qgis-common"
    dpkg -x "$work"/qgis-common_*.deb "$cache/qgis-common" 2>/dev/null
  fi
  [ -f "$cache/qgis-common/$gpkg_rel" ] && gpkg="$cache/qgis-common/$gpkg_rel"
fi
if [ -z "$gpkg" ]; then
  echo "natural-earth-shapefiles: qgis-common could not be had; tests needing it will skip" >&2
  exit 0
fi
mkdir -p "$dest"
for layer in countries states_provinces; do
  rm -f "$dest/$layer".{shp,shx,dbf,prj,cpg}
  # Shapefile text fields hold at most 254 characters; longer names are cut, which the tests
  # do not read.
  ogr2ogr -f "ESRI Shapefile" -lco ENCODING=UTF-8 "$dest/$layer.shp" "$gpkg" "$layer" 2>/dev/null ||
    echo "natural-earth-shapefiles: ogr2ogr failed for $layer" >&2
done
exit 0
