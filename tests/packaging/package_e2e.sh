#!/usr/bin/env bash
# The Debian package as a user gets it: cpack builds it from the current build folder (the
# programs as built, nothing rebuilt) into a scratch folder; its dependencies must be Debian
# packages (each known to dpkg on this machine) and must not name the package's own
# libfenmap; unpacked with dpkg-deb -x it holds the programs, the library, desktop entries,
# icons, man pages, help and demo data; the unpacked fenmap-host finds the unpacked libfenmap
# through its RPATH and runs offscreen on a demonstration installation made by the unpacked
# fenmap-demo-install and fenmap-demo-db.
#   package_e2e.sh BUILDDIR SOURCEDIR
set -uo pipefail
build=$1
src=$2
for t in cpack dpkg-deb dpkg-shlibdeps dpkg-query readelf ldd; do
  command -v "$t" >/dev/null || { echo "skip: $t is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$work/run" && chmod 700 "$work/run"
unset FENMAP_DB LD_LIBRARY_PATH

if ! (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg") \
    >"$work/cpack.txt" 2>&1; then
  echo "FAIL cpack"; cat "$work/cpack.txt"; exit 1
fi
deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL no package"; cat "$work/cpack.txt"; exit 1; }
echo "package: $(basename "$deb") $(stat -c %s "$deb") bytes"

# Dependencies: Debian's own packages only.
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for needed in libqt6core6 libqt6widgets6 libgdal libproj libgeos-c libgeographiclib; do
  grep -q "$needed" <<<"$depends" || { echo "FAIL no dependency on $needed"; fail=1; }
done
if grep -qi "fenmap" <<<"$depends"; then echo "FAIL the package depends on itself"; fail=1; fi
IFS=',' read -ra alternatives <<<"$depends"
for entry in "${alternatives[@]}"; do
  name=$(sed -E 's/^ *([^ (|]+).*/\1/' <<<"$entry")
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
    { echo "FAIL dependency $name is not a Debian package installed here"; fail=1; }
done

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL dpkg-deb -x"; exit 1; }
for f in usr/bin/fenmap-host usr/bin/fenmap-gps usr/bin/fenmap-team usr/bin/kestrin usr/bin/kestrin-cli \
         usr/bin/fenmap-demo-install usr/bin/fenmap-demo-db usr/lib/libfenmap.so \
         usr/share/applications/fenmap-host.desktop usr/share/applications/kestrin.desktop \
         usr/share/icons/hicolor/scalable/apps/fenmap-host.svg \
         usr/share/icons/hicolor/scalable/apps/kestrin.svg \
         usr/share/man/man1/fenmap-host.1 usr/share/man/man1/fenmap-gps.1 \
         usr/share/man/man1/kestrin-cli.1 usr/share/doc/fenmap/help/index.html \
         usr/share/doc/kestrin/help/contents.html \
         usr/share/fenmap/demo/naturalearth/states_provinces.shp; do
  [ -e "$root/$f" ] || { echo "FAIL missing $f"; fail=1; }
done
# The man pages are well-formed troff (man's own checker, when installed).
if command -v groff >/dev/null; then
  for page in "$root"/usr/share/man/man1/*.1; do
    out=$(groff -man -ww -z "$page" 2>&1)
    [ -z "$out" ] || { echo "FAIL troff warnings in $(basename "$page"): $out"; fail=1; }
  done
fi
# The host and the GPS tool find the unpacked library, not one of the build tree.
for p in fenmap-host fenmap-gps; do
  readelf -d "$root/usr/bin/$p" | grep -q 'R.*PATH.*\$ORIGIN/../lib' ||
    { echo "FAIL $p has no \$ORIGIN RPATH"; readelf -d "$root/usr/bin/$p" | grep PATH; fail=1; }
done
lib=$(ldd "$root/usr/bin/fenmap-host" | awk '/libfenmap/ {print $3}')
[ "$(readlink -f "$lib")" = "$(readlink -f "$root/usr/lib/libfenmap.so")" ] ||
  { echo "FAIL fenmap-host loads libfenmap from '$lib'"; fail=1; }
# fenmap-team starts from the package (its libraries load) and answers a wrong call with its
# usage and exit status 2.
"$root/usr/bin/fenmap-team" >"$work/team.txt" 2>&1
status=$?
{ [ $status -eq 2 ] && grep -q 'usage: fenmap-team push|pull' "$work/team.txt"; } ||
  { echo "FAIL fenmap-team without arguments: exit $status"; cat "$work/team.txt"; fail=1; }

# The unpacked programs on a demonstration installation.
demo=$work/demo
"$root/usr/bin/fenmap-demo-install" "$demo" --layers "$root/usr/share/fenmap/demo/naturalearth" \
  >"$work/demo.txt" 2>&1 || { echo "FAIL fenmap-demo-install"; cat "$work/demo.txt"; fail=1; }
"$root/usr/bin/fenmap-demo-db" create --db "sqlite:$demo/Data/main.sqlite" >"$work/db.txt" 2>&1 ||
  { echo "FAIL fenmap-demo-db"; cat "$work/db.txt"; fail=1; }
FENMAP_HOME=$demo "$root/usr/bin/fenmap-host" -platform offscreen --settings "$work/host.ini" \
  --script "$src/tests/packaging/installed-host.js" >"$work/host.txt" 2>&1
code=$?
cat "$work/host.txt" | grep "installed host" || true
if [ $code != 0 ] || ! grep -q "installed host:" "$work/host.txt"; then
  echo "FAIL unpacked fenmap-host (exit $code)"; cat "$work/host.txt"; fail=1
fi
echo '-88.5 44.5 2003.5 300' | "$root/usr/bin/kestrin-cli" >"$work/cli.txt" 2>&1 ||
  { echo "FAIL unpacked kestrin-cli"; cat "$work/cli.txt"; fail=1; }
[ $fail = 0 ] && echo "ok   Debian package built, unpacked and run"
exit $fail
