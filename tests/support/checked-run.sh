#!/bin/sh
# Runs a command for a ctest test that matches its output with PASS_REGULAR_EXPRESSION, which
# makes ctest ignore the exit status: a status other than 0 is printed as
# "checked-run: exit status N", which the test's FAIL_REGULAR_EXPRESSION catches.
#
#     checked-run.sh COMMAND [ARGS...]
"$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "checked-run: exit status $status of $1"
fi
exit "$status"
