# Shared by run.sh and test.sh: package installation, configure and build,
# and the throw-away services the tests need. Sourced, not run.

PACKAGES=(
  build-essential cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-svg-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql
  libgdal-dev gdal-bin libproj-dev proj-bin proj-data libgeos-dev libgeographiclib-dev
  sqlite3 postgresql postgresql-15-postgis-3
  xvfb xauth fonts-dejavu-core xdotool x11-utils imagemagick
  clang gpsbabel poppler-utils geographiclib-tools e2fsprogs
  dpkg-dev
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
      echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
      return 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure_and_build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
}

PG_DIR=""
start_test_services() {
  # A throw-away PostgreSQL server on a loopback port, for the database tests.
  local bindir
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$bindir" ]; then
    echo "PostgreSQL is not installed; its tests will be skipped" >&2
    return 0
  fi
  PG_DIR=$(mktemp -d /tmp/fenmap-pg.XXXXXX)
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  local run=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$PG_DIR"
    run=(runuser -u postgres --)
  fi
  "${run[@]}" "$bindir/initdb" -D "$PG_DIR/data" -U fenmap --auth=trust -E UTF8 >"$PG_DIR/initdb.log" 2>&1
  "${run[@]}" "$bindir/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
    -o "-p $port -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
  export FENMAP_TEST_PG="postgresql://fenmap@127.0.0.1:$port/postgres"
  # PostGIS in the test database, when installed: the team mode's layer tables need it.
  if ls /usr/share/postgresql/*/extension/postgis.control >/dev/null 2>&1; then
    "$bindir/psql" -q -h 127.0.0.1 -p "$port" -U fenmap -d postgres \
      -c "CREATE EXTENSION IF NOT EXISTS postgis" >"$PG_DIR/postgis.log" 2>&1 ||
      echo "PostGIS could not be created in the test database (see $PG_DIR/postgis.log)" >&2
  fi
  echo "Test PostgreSQL server on 127.0.0.1:$port"
}

stop_test_services() {
  if [ -n "$PG_DIR" ] && [ -d "$PG_DIR/data" ]; then
    local bindir run=()
    bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    [ "$(id -u)" -eq 0 ] && run=(runuser -u postgres --)
    "${run[@]}" "$bindir/pg_ctl" -D "$PG_DIR/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$PG_DIR"
  fi
}
