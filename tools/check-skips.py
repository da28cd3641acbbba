#!/usr/bin/env python3
"""Fails a test run that skipped a test it should have run.

    tools/check-skips.py JUNIT_XML [ALLOW_LIST]

JUNIT_XML is the file `ctest --output-junit` wrote. A test counts as skipped when ctest did not
run it (status "notrun": a SKIP_RETURN_CODE, a GoogleTest skip matched by
SKIP_REGULAR_EXPRESSION, a missing fixture) or when it is disabled. Each skipped test must
match a line of the allow-list (tools/skip-allowlist.txt by default):

    TEST_NAME_REGEX  |  REASON_REGEX

both Python regular expressions; the name must match whole, the reason must occur in the
test's output (the skip message the test printed). Lines starting with # are comments; each
entry has one above it saying why the skip is accepted. Exit status: 0 when every skip is
allowed, 1 when one is not (each is listed), 2 when the files cannot be read.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET


def read_allow_list(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, sep, reason = line.partition("|")
            if not sep or not name.strip() or not reason.strip():
                raise ValueError(f"{path}:{number}: expected 'NAME_REGEX | REASON_REGEX'")
            entries.append((re.compile(name.strip()), re.compile(reason.strip())))
    return entries


def skipped_tests(junit_path):
    root = ET.parse(junit_path).getroot()
    cases = root.iter("testcase")
    for case in cases:
        status = case.get("status", "")
        if status in ("notrun", "disabled") or case.find("skipped") is not None:
            out = case.findtext("system-out") or ""
            skipped = case.find("skipped")
            why = skipped.get("message", "") if skipped is not None else status
            yield case.get("name", "?"), why, out


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    allow_path = argv[2] if len(argv) == 3 else os.path.join(here, "skip-allowlist.txt")
    try:
        allowed = read_allow_list(allow_path)
        skips = list(skipped_tests(argv[1]))
    except (OSError, ET.ParseError, ValueError, re.error) as e:
        print(f"check-skips: {e}", file=sys.stderr)
        return 2
    unexpected = []
    for name, why, out in skips:
        if not any(n.fullmatch(name) and r.search(out) for n, r in allowed):
            unexpected.append((name, why, out))
    for name, why, out in unexpected:
        # GoogleTest prints "file:line: Skipped" and the reason on the next lines.
        reason = re.search(r": Skipped\n(.*)", out)
        lines = [reason.group(1)] if reason else [
            l for l in out.strip().splitlines() if l.strip()][-3:]
        print(f"check-skips: unexpected skip: {name} ({why})", file=sys.stderr)
        for l in lines:
            print(f"    {l}", file=sys.stderr)
    if unexpected:
        print(f"check-skips: {len(unexpected)} test(s) skipped that are not on {allow_path}",
              file=sys.stderr)
        return 1
    print(f"check-skips: {len(skips)} skipped, all on the allow-list")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
