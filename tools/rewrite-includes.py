#!/usr/bin/env python3
"""Rewrites quoted #include lines to the project's one style: the path from the deliverable's
root (calculator/ or mapcontrol/), e.g. "mission/store/missionrecord.h", "fieldmodel/magnet.h".

A header is looked up by its path as written, relative to the including file, to the
deliverable root, or by its file name alone when that name is unique in the deliverable.
Headers of the tests (fixtures beside the test files) keep the form they have. Run from the
repository root after moving files:  python3 tools/rewrite-includes.py [--check] [--skip=PATH_PREFIX ...]
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DELIVERABLES = ["calculator", "mapcontrol"]
SOURCES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^(\s*#\s*include\s+)"([^"]+)"', re.M)


def headers_of(deliverable):
    base = os.path.join(ROOT, deliverable)
    found = {}
    for dirpath, _, files in os.walk(base):
        for f in files:
            if f.endswith((".h", ".hpp")):
                rel = os.path.relpath(os.path.join(dirpath, f), base)
                found.setdefault(f, []).append(rel)
    return found


def candidate_files():
    for top in DELIVERABLES + ["tests", "bench", "fuzz", "tools"]:
        for dirpath, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs[:] = [d for d in dirs if not d.startswith(("build", "."))]
            for f in files:
                if f.endswith(SOURCES):
                    yield os.path.join(dirpath, f)


def deliverable_for(path, text):
    rel = os.path.relpath(path, ROOT)
    for d in DELIVERABLES:
        if rel.startswith(d + "/") or rel.startswith("tests/" + d + "/") or \
                rel.startswith("bench/") and d == "calculator" and "kestrin" in text or \
                rel.startswith("fuzz/" + d + "/"):
            return d
    # Benchmarks, fuzz targets and tools name their deliverable by what they include.
    return "mapcontrol" if "fenmap" in text else "calculator"


def rewrite_text(path, text, tables):
    """The text of the file at path with its quoted includes in the one style."""
    deliverable = deliverable_for(path, text)
    base = os.path.join(ROOT, deliverable)
    table = tables[deliverable]
    here = os.path.dirname(path)

    def fix(m):
        written = m.group(2)
        beside = os.path.normpath(os.path.join(here, written))
        if os.path.isfile(beside):
            if os.path.commonpath([beside, base]) == base:
                return m.group(1) + '"' + os.path.relpath(beside, base) + '"'
            return m.group(0)  # a test's own fixture header beside it
        if os.path.isfile(os.path.join(base, written)):
            return m.group(0)
        if written.startswith(deliverable + "/") and \
                os.path.isfile(os.path.join(ROOT, written)):
            return m.group(1) + '"' + written[len(deliverable) + 1:] + '"'
        for prefix in ("mapcomponent/",):  # "mapwindow/x.h" from the component's folder
            if os.path.isfile(os.path.join(base, prefix, written)):
                return m.group(1) + '"' + prefix + written + '"'
        hits = table.get(os.path.basename(written), [])
        if len(hits) == 1:
            return m.group(1) + '"' + hits[0] + '"'
        return m.group(0)

    return INCLUDE.sub(fix, text)


def main():
    check = "--check" in sys.argv
    skip = [a[len("--skip="):] for a in sys.argv[1:] if a.startswith("--skip=")]
    tables = {d: headers_of(d) for d in DELIVERABLES}
    changed = []
    for path in candidate_files():
        if any(os.path.relpath(path, ROOT).startswith(s) for s in skip):
            continue
        with open(path, encoding="utf-8") as fh:
            text = fh.read()
        new = rewrite_text(path, text, tables)
        if new != text:
            changed.append(os.path.relpath(path, ROOT))
            if not check:
                with open(path, "w", encoding="utf-8") as fh:
                    fh.write(new)
    for c in changed:
        print(c)
    return 1 if check and changed else 0


if __name__ == "__main__":
    sys.exit(main())
