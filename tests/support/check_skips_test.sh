#!/usr/bin/env bash
# The skip checker of ./test.sh: a ctest run that skips a test not on the allow-list fails,
# one whose skips are all allowed (name and reason) passes. Runs a small throw-away ctest
# project through tools/ctest-checked.sh, as ./test.sh does, and the checker on crafted results.
#
#     check_skips_test.sh SOURCE_DIR
set -u
src="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS DESCRIPTION COMMAND...: the command's exit status must be STATUS.
expect() {
  local want="$1" what="$2"
  shift 2
  "$@" >"$tmp/out" 2>&1
  local got=$?
  if [ "$got" -ne "$want" ]; then
    fail "$what: exit status $got, expected $want"
    sed 's/^/    /' "$tmp/out"
  fi
}

cat >"$tmp/allow.txt" <<'LIST'
# a platform without clipboard
app\.BadInput\.ClipboardPasteIsCut | no clipboard on this platform
LIST

# 1. A real ctest run: one test passes, one skips with exit 77 (not allowed), one skips the
#    GoogleTest way with an allowed reason.
mkdir -p "$tmp/project"
cat >"$tmp/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(skips NONE)
enable_testing()
add_test(NAME app.Passes COMMAND sh -c "echo ok")
add_test(NAME app.BadInput.ClipboardPasteIsCut
         COMMAND sh -c "printf 'x.cpp:1: Skipped\\nno clipboard on this platform\\n[  SKIPPED ] a\\n'")
set_tests_properties(app.BadInput.ClipboardPasteIsCut PROPERTIES
                     SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
if(WITH_UNEXPECTED)
  add_test(NAME store.Layers.NeedsServer COMMAND sh -c "echo 'no server'; exit 77")
  set_tests_properties(store.Layers.NeedsServer PROPERTIES SKIP_RETURN_CODE 77)
endif()
CMAKE
cmake -S "$tmp/project" -B "$tmp/unexpected" -DWITH_UNEXPECTED=ON >/dev/null || fail "configure"
cmake -S "$tmp/project" -B "$tmp/allowed" -DWITH_UNEXPECTED=OFF >/dev/null || fail "configure"
export SKIP_ALLOWLIST="$tmp/allow.txt"
expect 1 "ctest run with an unexpected skip" "$src/tools/ctest-checked.sh" "$tmp/unexpected"
grep -q "unexpected skip: store.Layers.NeedsServer (SKIP_RETURN_CODE=77)" "$tmp/out" ||
  fail "the unexpected skip is not named: $(cat "$tmp/out")"
grep -q "unexpected skip: app.BadInput" "$tmp/out" && fail "an allowed skip was reported"
expect 0 "ctest run whose only skip is allowed" "$src/tools/ctest-checked.sh" "$tmp/allowed"
grep -q "check-skips: 1 skipped, all on the allow-list" "$tmp/out" ||
  fail "the allowed skip was not seen: $(cat "$tmp/out")"

# 2. Crafted results: the allowed name with another reason, a disabled test, a failing test.
junit() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="x" tests="1">\n%s\n</testsuite>\n' "$1" >"$tmp/$2"
}
junit '<testcase name="app.BadInput.ClipboardPasteIsCut" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/><system-out>Skipped
clipboard locked by another program</system-out></testcase>' other-reason.xml
expect 1 "allowed name, other reason" python3 "$src/tools/check-skips.py" "$tmp/other-reason.xml" "$tmp/allow.txt"
junit '<testcase name="geo.Datum.Table" status="disabled"><system-out></system-out></testcase>' disabled.xml
expect 1 "disabled test" python3 "$src/tools/check-skips.py" "$tmp/disabled.xml" "$tmp/allow.txt"
junit '<testcase name="geo.Datum.Table" status="run"><system-out>ok</system-out></testcase>' none.xml
expect 0 "no skip" python3 "$src/tools/check-skips.py" "$tmp/none.xml" "$tmp/allow.txt"
expect 2 "unreadable results" python3 "$src/tools/check-skips.py" "$tmp/missing.xml" "$tmp/allow.txt"
printf 'app\\.X\n' >"$tmp/bad-list.txt"
expect 2 "allow-list line without a reason" python3 "$src/tools/check-skips.py" "$tmp/none.xml" "$tmp/bad-list.txt"

# 3. The project's own allow-list reads.
expect 0 "tools/skip-allowlist.txt" python3 "$src/tools/check-skips.py" "$tmp/none.xml"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
