#!/usr/bin/env bash
# The libFuzzer targets under fuzz/, built with clang in build-fuzz/.
#   tools/fuzz.sh build                  configure (once) and build every target
#   tools/fuzz.sh run NAME [ARGS...]     run one target on its corpus (build-fuzz/corpus/NAME,
#                                        seeded from its seeds folder); ARGS go to libFuzzer,
#                                        e.g. -runs=10000000 or -max_total_time=600
#   tools/fuzz.sh smoke [SECONDS]        run every target briefly (default 10 s each); fails
#                                        when a target finds a crash, leak or undefined behaviour
# Builds take the same lock as tools/dev-build.sh, since the machines have two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-fuzz

build() {
  exec 9>/tmp/fenmap-build.lock
  flock 9
  if [ ! -f "$dir/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$dir" --target fuzz_all
  exec 9>&-
}

run_one() {
  local name="$1"; shift
  local seeds
  seeds=$(awk -v n="$name" '$1 == n { print $2 }' "$dir/fuzzers.txt")
  [ -x "$dir/bin/$name" ] || { echo "no fuzz target $name (tools/fuzz.sh build)" >&2; return 1; }
  mkdir -p "$dir/corpus/$name" "$dir/artifacts"
  local corpora=("$dir/corpus/$name")
  [ -n "$seeds" ] && [ -d "$seeds" ] && corpora+=("$seeds")
  # Crashes, leaks and slow inputs are written beside the build, not into the working folder.
  "$dir/bin/$name" -artifact_prefix="$dir/artifacts/$name-" "$@" "${corpora[@]}"
}

case "${1:-}" in
  build) build ;;
  run) shift; run_one "$@" ;;
  smoke)
    seconds="${2:-10}"
    [ -f "$dir/fuzzers.txt" ] || { echo "nothing built in $dir" >&2; exit 1; }
    status=0
    while read -r name _; do
      [ -n "$name" ] || continue
      echo "fuzz $name: ${seconds} s"
      if ! run_one "$name" -max_total_time="$seconds" -print_final_stats=1 >"$dir/$name.log" 2>&1; then
        echo "fuzz $name FAILED; its log:" >&2
        tail -n 60 "$dir/$name.log" >&2
        status=1
      else
        grep -E '^stat::number_of_executed_units' "$dir/$name.log" || true
      fi
    done <"$dir/fuzzers.txt"
    exit $status
    ;;
  *) sed -n '2,9p' "$0" >&2; exit 2 ;;
esac
