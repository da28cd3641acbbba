#!/usr/bin/env python3
"""Writes the toolbar icons of the map control (24 x 24 SVG, one per toolbar key) and
icons.qrc. Regenerate with: python3 make-icons.py (in this folder)."""

INK = "#2b3a4a"
ACCENT = "#d9480f"
FILL = "#74c0fc"
GREEN = "#69db7c"

def lens(extra=""):
    return (f'<circle cx="10" cy="10" r="6" fill="white" stroke="{INK}" stroke-width="2"/>'
            f'<line x1="14.5" y1="14.5" x2="21" y2="21" stroke="{INK}" stroke-width="3" '
            f'stroke-linecap="round"/>{extra}')

def page(extra=""):
    return f'<path d="M5 2h10l4 4v16H5z" fill="white" stroke="{INK}" stroke-width="1.5"/>{extra}'

def poly(points, fill=FILL, stroke=INK):
    return f'<polygon points="{points}" fill="{fill}" stroke="{stroke}" stroke-width="1.5"/>'

def line(points, colour=INK, width=2, dash=""):
    d = f' stroke-dasharray="{dash}"' if dash else ""
    return (f'<polyline points="{points}" fill="none" stroke="{colour}" stroke-width="{width}" '
            f'stroke-linejoin="round" stroke-linecap="round"{d}/>')

def text(t, x=12, y=17, size=11, colour=INK):
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans" font-weight="bold" '
            f'font-size="{size}" text-anchor="middle" fill="{colour}">{t}</text>')

def rings(n=3, r0=3, step=3, colour=ACCENT):
    return "".join(f'<circle cx="12" cy="12" r="{r0 + i * step}" fill="none" '
                   f'stroke="{colour}" stroke-width="1.5"/>' for i in range(n))

ICONS = {
    "addfile": page(text("+", 12, 19, 14, ACCENT)),
    "CurrentProjection": (f'<circle cx="12" cy="12" r="9" fill="{FILL}" stroke="{INK}" '
                          f'stroke-width="1.5"/><ellipse cx="12" cy="12" rx="4" ry="9" '
                          f'fill="none" stroke="{INK}"/>' + line("3,12 21,12", INK, 1)),
    "DataCon": ('<rect x="3" y="4" width="18" height="16" fill="white" stroke="#2b3a4a" '
                'stroke-width="1.5"/>' + line("3,9 21,9", INK, 1) + line("3,14 21,14", INK, 1)
                + line("9,4 9,20", INK, 1)),
    "ExportImage": ('<rect x="2" y="4" width="20" height="16" fill="white" stroke="#2b3a4a" '
                    'stroke-width="1.5"/>' + poly("4,18 10,10 14,15 16,12 20,18", GREEN)),
    "PrintMap": ('<rect x="6" y="3" width="12" height="7" fill="white" stroke="#2b3a4a"/>'
                 '<rect x="3" y="9" width="18" height="8" rx="2" fill="#adb5bd" '
                 'stroke="#2b3a4a"/><rect x="6" y="14" width="12" height="7" fill="white" '
                 'stroke="#2b3a4a"/>'),
    "ZoomFull": ('<rect x="3" y="3" width="18" height="18" fill="none" stroke="#2b3a4a" '
                 'stroke-width="1.5" stroke-dasharray="3 2"/>' + poly("7,7 17,7 17,17 7,17")),
    "ZoomIn": lens(text("+", 10, 14, 10)),
    "ZoomOut": lens(text("-", 10, 14, 12)),
    "Pan": (f'<path d="M8 21v-8l-3-3 1.5-1.5L8 10V4h2v6h1V3h2v7h1V4h2v7h1V6h2v9c0 3-2 6-5 6z" '
            f'fill="white" stroke="{INK}" stroke-width="1.2"/>'),
    "Identify": (f'<circle cx="12" cy="12" r="9" fill="{FILL}" stroke="{INK}" stroke-width="1.5"/>'
                 + text("i", 12, 17, 13, "white")),
    "SelectItem": poly("5,3 5,19 9,15 12,21 14,20 11,14 17,14", "white"),
    "AddText": text("A", 12, 19, 17, ACCENT),
    "AddArc": line("3,19 9,9 15,15 21,4", ACCENT, 2.5),
    "AddPoly": poly("4,18 6,5 15,3 20,12 13,20", "#ffd8a8", ACCENT),
    "CreatePreConfig": page(poly("7,16 9,9 14,8 16,14", FILL)),
    "LoadPreConfig": (f'<path d="M2 6h7l2 2h11v12H2z" fill="#ffe066" stroke="{INK}" '
                      f'stroke-width="1.5"/>' + poly("8,17 10,11 15,10 17,16", FILL)),
    "AddTrail": line("3,20 7,14 11,16 15,8 21,4", "#c92a2a", 2.5, "4 2"),
    "DefaultTrail": line("3,20 7,14 11,16 15,8 21,4", "#5c940d", 2.5, "4 2"),
    "BufferTrial": (line("3,18 10,10 21,6", "#ffc9c9", 9) + line("3,18 10,10 21,6", "#c92a2a", 2)),
    "AddArea": poly("3,18 5,5 14,3 21,10 15,21", "#ffc9c9", "#c92a2a"),
    "DefaultArea": poly("3,18 5,5 14,3 21,10 15,21", "#d8f5a2", "#5c940d"),
    "CalcDistance": ('<rect x="2" y="8" width="20" height="8" fill="#ffe066" stroke="#2b3a4a"/>'
                     + "".join(line(f"{x},8 {x},{12 if x % 4 else 13}", INK, 1)
                               for x in range(4, 21, 2))),
    "CalcArea": poly("3,19 5,6 15,3 21,13 13,21", "#e9ecef") + text("m²", 12, 16, 8),
    "ConcentricRings": rings(3, 3, 3),
    "PointI": (f'<path d="M12 22s-7-7-7-12a7 7 0 0 1 14 0c0 5-7 12-7 12z" fill="{ACCENT}" '
               f'stroke="{INK}"/><circle cx="12" cy="10" r="2.5" fill="white"/>'),
    "RingsDef": rings(4, 2, 3, "#1971c2") + '<circle cx="12" cy="12" r="1.5" fill="#1971c2"/>',
    "Bearing": (f'<circle cx="6" cy="18" r="3" fill="{ACCENT}"/>' + line("6,18 20,4", INK, 2)
                + poly("20,4 14,6 18,10", INK, INK)),
    "Grid": (poly("3,19 4,4 20,5 21,20", "#e7f5ff")
             + "".join(line(f"{x},4 {x},20", INK, 1) for x in (8, 12, 16))
             + "".join(line(f"3,{y} 21,{y}", INK, 1) for y in (8, 12, 16))),
    "AngSector": (poly("12,21 3,6 21,6", "#fff3bf", "#e67700") + line("12,21 12,4", "#e67700", 1.5)),
    "ReadNMEA": ('<rect x="7" y="2" width="10" height="20" rx="2" fill="#343a40"/>'
                 '<rect x="9" y="5" width="6" height="7" fill="#8ce99a"/>' + text("GPS", 12, 19, 5, "white")),
    "MapRoute": (line("3,19 8,12 13,15 19,5", "#c92a2a", 2) +
                 "".join(f'<circle cx="{x}" cy="{y}" r="2" fill="white" stroke="{INK}"/>'
                         for x, y in ((3, 19), (8, 12), (13, 15), (19, 5)))),
}

def main():
    for key, body in ICONS.items():
        with open(f"{key}.svg", "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" '
                    f'viewBox="0 0 24 24">{body}</svg>\n')
    with open("icons.qrc", "w") as f:
        f.write('<RCC>\n  <qresource prefix="/fenmap/toolbar">\n')
        for key in ICONS:
            f.write(f'    <file>{key}.svg</file>\n')
        f.write('  </qresource>\n</RCC>\n')

if __name__ == "__main__":
    main()
