#!/usr/bin/env bash
# Regenerates calculator/app/maps/utm_{nw,ne,sw,se}.png from Natural Earth data.
# The data (world_map.gpkg, public domain) comes from Debian's qgis-common package, which is only
# downloaded and unpacked into a temporary folder, not installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download qgis-common >/dev/null && dpkg -x qgis-common_*.deb unpacked)
gpkg="$work/unpacked/usr/share/qgis/resources/data/world_map.gpkg"
"$root/tools/dev-build.sh" render_worldmap
QT_QPA_PLATFORM=offscreen "$root/build/bin/render_worldmap" "$gpkg" "$root/calculator/app/maps"
