#!/usr/bin/env bash
# End to end in fenmap-host: the search model over a mission with two areas and ROW, two
# assignments created in the host with the teams' real NMEA logs attached, the sorties done and
# the day's update applied (search-session.js). Then the areas' labels (read through the
# control), the status page's table, its CSV and PDF export, and `fenmap-search status` on the
# same database must all print the same values.
#   search_e2e.sh BINDIR SOURCEDIR [SHARED_DATA_DIR] [PICTURE.png]
set -uo pipefail
bin=$1
src=$2
SHARED_DATA=${3:-$src/../shared/data}
picture=${4:-}
source "$src/tests/mapcontrol/e2e-setup.sh"
require_tools cs2cs pdftotext python3

# The teams' positions: the first fix of each log, in UTM zone 59S.
centres=$(printf '%s\n' "-37.784788 175.314897" "-45.457633 167.152750" |
  tool cs2cs -f %.1f EPSG:4326 EPSG:32759 | awk '{ if (NR > 1) printf ","; printf "[%s,%s]", $1, $2 }')
db="sqlite:$demo/Data/main.sqlite"
mkdir -p "$work/out"
run_host search "$src/tests/mapcontrol/host/search-session.js" "search session passed" \
  CENTRES="[$centres]" LOGS="$SHARED_DATA/nmea" OUT="$work/out" PICTURE="$picture"
[ "$fail" = 0 ] || exit 1

"$bin/fenmap-search" status --db "$db" --mission 7 >"$work/status.txt" ||
  { echo "FAIL fenmap-search status"; exit 1; }
"$bin/fenmap-search" status --db "$db" --mission 7 --csv >"$work/status.csv" ||
  { echo "FAIL fenmap-search status --csv"; exit 1; }
tool pdftotext -layout "$work/out/page.pdf" "$work/page.txt"
cmp -s "$work/status.csv" "$work/out/page.csv" ||
  { echo "FAIL the page's CSV differs from fenmap-search's"; diff "$work/status.csv" "$work/out/page.csv"; fail=1; }

python3 - "$work" <<'PY' || fail=1
import csv, json, re, sys
work = sys.argv[1]
host = open(f"{work}/search.txt").read().splitlines()
cli = open(f"{work}/status.txt").read().splitlines()
rows = list(csv.reader(open(f"{work}/status.csv", newline="")))
pdf = open(f"{work}/page.txt").read()
problems = []
def pct(v):
    return "" if v == "" else "%.2f" % (float(v) * 100)

# The CSV (full precision) as the per cent cells every view prints.
header, body = rows[0], rows[1:]
want = [[r[0] if r[0] not in ("", "0") else ("-" if r[0] == "0" else ""), r[1]] +
        [pct(v) for v in r[2:]] for r in body]
# Two areas, ROW and the totals; the two sorties' columns; POA sums to 100 %.
if len(body) != 4 or len(header) != 9:
    problems.append(f"table shape {len(body)} x {len(header)}")
if abs(sum(float(r[3]) for r in body[:3]) - 1) > 1e-12:
    problems.append("current POA does not sum to 100 %")

# 1. The status page's table, cell for cell.
page = [l.split("\t")[1:] for l in host if l.startswith("PAGE\t")]
if page[1:] != want:
    problems.append(f"page {page[1:]} != {want}")
# 2. fenmap-search status: the same cells in its aligned text.
text_rows = [l.split() for l in cli[2:2 + len(want)]]
for got, w in zip(text_rows, want):
    if got != [c for c in w if c != ""]:
        problems.append(f"status line {got} != {w}")
# 3. The PDF holds each row's cells in order.
for w in want:
    cells = [re.escape(c) for c in w if c != ""]
    if not re.search(r"\s+".join(cells), pdf):
        problems.append(f"PDF lacks the row {w}")
# 4. The labels of the areas for each choice, and the status the script read.
column = {"currentPOA": 3, "PDEN": 4, "cumulativePOD": 7}
unit = {"currentPOA": " %", "PDEN": " %/km2", "cumulativePOD": " %"}
prefix = {"currentPOA": "POA now ", "PDEN": "PDEN now ", "cumulativePOD": "PODcum "}
labels = [l.split(" ", 3) for l in host if l.startswith("LABEL ")]
if len(labels) != 6:
    problems.append(f"{len(labels)} labels")
byid = {r[0]: r for r in body}
for _, values, area, label in labels:
    r = byid[area]
    expected = prefix[values] + pct(r[column[values]]) + unit[values] + ">"
    if not label.endswith("=" + r[1] + "> " + expected):
        problems.append(f"label of area {area} for {values}: {label!r}, wanted ...{expected!r}")
status = json.loads(next(l for l in host if l.startswith("STATUS "))[7:])
for s in status:
    r = byid[str(s["areaId"])]
    for key, col in (("initialPoa", 2), ("currentPoa", 3), ("podCum", 7), ("pos", 8)):
        if abs(s[key] - float(r[col])) > 1e-15:
            problems.append(f"host.searchStatus {key} of {s['areaId']}: {s[key]} != {r[col]}")
# The typed POD of team 2 (50 %) won over its still receiver's 0; team 1's is computed.
if pct(byid[[k for k in byid if byid[k][1] == "Fiordland"][0]][6]) != "50.00":
    problems.append("responsive POD of team 2")
for p in problems:
    print("FAIL", p)
print("ok   labels, page, CSV, PDF and fenmap-search agree" if not problems else "")
sys.exit(1 if problems else 0)
PY
exit $fail
