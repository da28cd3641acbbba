#!/usr/bin/env python3
"""Writes calculator/fieldmodel/coefficients.cpp from the published coefficient tables.

Input: a folder holding igrf8.txt (IGRF eighth generation, main field 1900-2000, degree 10),
wmm2000.txt (World Magnetic Model 2000, main field to degree 12, secular variation to
degree 8), igrf14.txt (IGRF fourteenth generation, the IAGA table: main field 1900-2025 to
degree 10 up to 1995 and 13 from 2000, secular variation 2025-2030) and wmm2025.txt (World
Magnetic Model 2025, NOAA's .COF file: main field and secular variation to degree 12). Output: C++ source with one `static const float` array per coefficient set, in
the order g(1,0), g(1,1), h(1,1), g(2,0), ... (degree n starts at index n*n - 1, g(n,m) at
offset 2m - 1 and h(n,m) at offset 2m). Every value keeps the digits of its source table;
the compiler rounds it to the nearest float.

Usage: gen_coefficients.py GEOMAG_DIR OUTPUT_CPP
"""

import pathlib
import sys

IGRF_EPOCHS = list(range(1900, 2001, 5))
IGRF_DEGREE = 10
WMM_DEGREE = 12
WMM_SV_DEGREE = 8
IGRF14_EPOCHS = list(range(1900, 2026, 5))
IGRF14_DEGREE = 13
WMM2025_DEGREE = 12


def table_rows(path):
    for line in path.read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            yield line.split()


def index_of(kind, n, m):
    """Position of g(n,m) or h(n,m) in a set ordered by degree, then order."""
    base = n * n - 1
    if m == 0:
        if kind != "g":
            raise ValueError(f"h({n},0) does not exist")
        return base
    return base + (2 * m - 1 if kind == "g" else 2 * m)


def set_size(degree):
    return degree * (degree + 2)


def read_igrf(path):
    sets = [[None] * set_size(IGRF_DEGREE) for _ in IGRF_EPOCHS]
    for fields in table_rows(path):
        kind, n, m = fields[0], int(fields[1]), int(fields[2])
        values = fields[3:]
        if len(values) != len(IGRF_EPOCHS):
            raise ValueError(f"{kind} {n} {m}: {len(values)} values, expected {len(IGRF_EPOCHS)}")
        i = index_of(kind, n, m)
        for epoch_sets, value in zip(sets, values):
            if epoch_sets[i] is not None:
                raise ValueError(f"{kind} {n} {m} appears twice")
            float(value)
            epoch_sets[i] = value
    for epoch, values in zip(IGRF_EPOCHS, sets):
        if None in values:
            raise ValueError(f"IGRF {epoch}: coefficient {values.index(None)} missing")
    return sets


def read_wmm(path):
    main = [None] * set_size(WMM_DEGREE)
    secular = [None] * set_size(WMM_SV_DEGREE)
    for fields in table_rows(path):
        n, m = int(fields[0]), int(fields[1])
        g, h, gdot, hdot = fields[2:6]
        main[index_of("g", n, m)] = g
        if m > 0:
            main[index_of("h", n, m)] = h
        elif float(h) != 0.0 or float(hdot) != 0.0:
            raise ValueError(f"h({n},0) is not zero")
        if n <= WMM_SV_DEGREE:
            secular[index_of("g", n, m)] = gdot
            if m > 0:
                secular[index_of("h", n, m)] = hdot
        elif float(gdot) != 0.0 or float(hdot) != 0.0:
            raise ValueError(f"secular variation of degree {n} is not zero")
    if None in main or None in secular:
        raise ValueError("WMM2000: coefficients missing")
    return main, secular


def read_igrf14(path):
    """The IAGA table: data lines start with g or h; 26 epochs and the secular variation.

    Every set is written to degree 13; the sets up to 1995 hold zeros beyond degree 10, as
    the table itself does."""
    size = set_size(IGRF14_DEGREE)
    sets = [[None] * size for _ in IGRF14_EPOCHS]
    secular = [None] * size
    for line in path.read_text().splitlines():
        fields = line.split()
        if not fields or fields[0] not in ("g", "h"):
            continue
        kind, n, m = fields[0], int(fields[1]), int(fields[2])
        values = fields[3:]
        if len(values) != len(IGRF14_EPOCHS) + 1:
            raise ValueError(f"{kind} {n} {m}: {len(values)} values, "
                             f"expected {len(IGRF14_EPOCHS) + 1}")
        i = index_of(kind, n, m)
        for epoch_set, value in zip(sets, values):
            if epoch_set[i] is not None:
                raise ValueError(f"{kind} {n} {m} appears twice")
            float(value)
            epoch_set[i] = value
        secular[i] = values[-1]
    for epoch, values in zip(IGRF14_EPOCHS, sets):
        if None in values:
            raise ValueError(f"IGRF-14 {epoch}: coefficient {values.index(None)} missing")
        if epoch < 2000 and any(float(v) != 0.0 for v in values[set_size(10):]):
            raise ValueError(f"IGRF-14 {epoch}: nonzero coefficient beyond degree 10")
    if None in secular:
        raise ValueError("IGRF-14 secular variation: coefficient missing")
    return sets, secular


def read_wmm2025(path):
    """NOAA's .COF layout: a header line (epoch, name, date), rows n m g h gdot hdot, and
    two closing lines of nines."""
    lines = path.read_text().splitlines()
    header = lines[0].split()
    if float(header[0]) != 2025.0:
        raise ValueError(f"WMM2025: epoch {header[0]}")
    size = set_size(WMM2025_DEGREE)
    main = [None] * size
    secular = [None] * size
    for line in lines[1:]:
        fields = line.split()
        if len(fields) != 6:
            continue
        n, m = int(fields[0]), int(fields[1])
        g, h, gdot, hdot = fields[2:6]
        main[index_of("g", n, m)] = g
        secular[index_of("g", n, m)] = gdot
        if m > 0:
            main[index_of("h", n, m)] = h
            secular[index_of("h", n, m)] = hdot
        elif float(h) != 0.0 or float(hdot) != 0.0:
            raise ValueError(f"h({n},0) is not zero")
    if None in main or None in secular:
        raise ValueError("WMM2025: coefficients missing")
    return main, secular


def literal(text):
    value = text if "." in text else text + ".0"
    if value.startswith("-") and float(value) == 0.0:
        value = value[1:]  # the .COF file writes some zeros as -0.0
    return value + "f"


def array(name, values, comment):
    lines = [f"// {comment}", f"static const float {name}[] = {{"]
    row = []
    for value in values:
        row.append(literal(value))
        if len(row) == 10:
            lines.append("    " + ", ".join(row) + ",")
            row = []
    if row:
        lines.append("    " + ", ".join(row) + ",")
    lines.append("};")
    lines.append(f"static_assert(std::size({name}) == {len(values)});")
    return "\n".join(lines)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    source = pathlib.Path(argv[1])
    output = pathlib.Path(argv[2])
    igrf = read_igrf(source / "igrf8.txt")
    wmm_main, wmm_secular = read_wmm(source / "wmm2000.txt")
    igrf14, igrf14_secular = read_igrf14(source / "igrf14.txt")
    wmm2025_main, wmm2025_secular = read_wmm2025(source / "wmm2025.txt")

    parts = [
        "// Built-in Gauss coefficient sets of the main-field models (Schmidt semi-normalised,",
        "// reference radius 6371.2 km), generated from the published tables igrf8.txt,",
        "// wmm2000.txt, igrf14.txt and wmm2025.txt.",
        "// Regenerate with: python3 tools/geomag/gen_coefficients.py ../shared/data/geomag "
        "calculator/fieldmodel/coefficients.cpp",
        "// Do not edit by hand.",
        "",
        '#include "coefficients.h"',
        "",
        "#include <iterator>",
        "",
        "// clang-format off",
        "namespace kestrin {",
        "namespace {",
        "",
    ]
    for epoch, values in zip(IGRF_EPOCHS, igrf):
        kind = "IGRF" if epoch < 1945 or epoch >= 1995 else "DGRF"
        parts.append(array(f"kIgrf{epoch}", values, f"{kind} {epoch}.0 main field, nT (IGRF-8)"))
        parts.append("")
    parts.append(array("kWmm2000Main", wmm_main, "WMM2000 main field, epoch 2000.0, nT"))
    parts.append("")
    parts.append(array("kWmm2000Secular", wmm_secular,
                       "WMM2000 secular variation, degrees 1 to 8, nT per year"))
    parts.append("")
    for epoch, values in zip(IGRF14_EPOCHS, igrf14):
        kind = "IGRF" if epoch < 1945 or epoch >= 2025 else "DGRF"
        parts.append(array(f"kIgrf14_{epoch}", values,
                           f"{kind} {epoch}.0 main field, nT (IGRF-14, to degree 13)"))
        parts.append("")
    parts.append(array("kIgrf14Secular", igrf14_secular,
                       "IGRF-14 secular variation 2025-2030, nT per year (to degree 13)"))
    parts.append("")
    parts.append(array("kWmm2025Main", wmm2025_main, "WMM2025 main field, epoch 2025.0, nT"))
    parts.append("")
    parts.append(array("kWmm2025Secular", wmm2025_secular,
                       "WMM2025 secular variation, nT per year"))
    parts.append("")
    parts.append("const float* const kIgrf14Sets[] = {")
    for epoch in IGRF14_EPOCHS:
        parts.append(f"    kIgrf14_{epoch},")
    parts.append("};")
    parts.append("static_assert(std::size(kIgrf14Sets) == kIgrf14SetCount);")
    parts.append("")
    parts.append("const float* const kReferenceSets[] = {")
    for epoch in IGRF_EPOCHS:
        parts.append(f"    kIgrf{epoch},")
    parts.append("};")
    parts.append("static_assert(std::size(kReferenceSets) == kReferenceSetCount);")
    parts.append("")
    parts.append("} // namespace")
    parts.append("")
    parts.append("std::span<const float, kReferenceSetSize> referenceFieldSet(int index) {")
    parts.append("    return std::span<const float, kReferenceSetSize>(kReferenceSets[index], "
                 "kReferenceSetSize);")
    parts.append("}")
    parts.append("")
    parts.append("std::span<const float, kWmmMainSize> wmm2000MainField() {")
    parts.append("    return std::span<const float, kWmmMainSize>(kWmm2000Main);")
    parts.append("}")
    parts.append("")
    parts.append("std::span<const float, kWmmSecularSize> wmm2000SecularVariation() {")
    parts.append("    return std::span<const float, kWmmSecularSize>(kWmm2000Secular);")
    parts.append("}")
    parts.append("")
    parts.append("std::span<const float, kIgrf14SetSize> igrf14Set(int index) {")
    parts.append("    return std::span<const float, kIgrf14SetSize>(kIgrf14Sets[index], kIgrf14SetSize);")
    parts.append("}")
    parts.append("")
    parts.append("std::span<const float, kIgrf14SetSize> igrf14SecularVariation() {")
    parts.append("    return std::span<const float, kIgrf14SetSize>(kIgrf14Secular);")
    parts.append("}")
    parts.append("")
    parts.append("std::span<const float, kWmm2025Size> wmm2025MainField() {")
    parts.append("    return std::span<const float, kWmm2025Size>(kWmm2025Main);")
    parts.append("}")
    parts.append("")
    parts.append("std::span<const float, kWmm2025Size> wmm2025SecularVariation() {")
    parts.append("    return std::span<const float, kWmm2025Size>(kWmm2025Secular);")
    parts.append("}")
    parts.append("")
    parts.append("} // namespace kestrin")
    parts.append("// clang-format on")
    output.write_text("\n".join(parts) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
