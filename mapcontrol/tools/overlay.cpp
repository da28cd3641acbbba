// The mission overlay pass.
#include "tools/overlay.h"

#include "tools/numberformat.h"
#include "tools/shading.h"
#include "tools/utmzones.h"

#include <cmath>
#include <exception>
#include <vector>

namespace fenmap {

QString pointOfInterestLabel(const QString& name) {
    // Gives "-PI " + name + ">".
    return QStringLiteral("-") + QStringLiteral("PI ") + name + QStringLiteral(">");
}

QString bearingLabel(double angleDeg) {
    // The "##0.##" pattern keeps the point even with no decimals, so 45 reads "-BT 45. " +
    // kDegreeMark + " > ", and 45.5 reads "-BT 45.5 " + kDegreeMark + " > ".
    return QStringLiteral("-") + QStringLiteral("BT ") +
           formatNumber(angleDeg, QStringLiteral("##0.##")) + QStringLiteral(" ") + kDegreeMark +
           QStringLiteral(" > ");
}

QString ringLabel(double heightM) {
    // Takes the ring's height in metres and halves it into a radius in kilometres. For example,
    // 3000 m gives "1.50 Km".
    return formatNumber(heightM / 2 / 1000, QStringLiteral("0.00")) + QStringLiteral(" Km");
}

QString defaultAreaLabel(const QString& name, double areaM2) {
    // The square metres become square kilometres, then square miles through kSqMilesPerKm2. For
    // example, 2,500,000 m² gives "name 2.5Km Sq. " followed by the miles figure and "Sq. miles".
    const double km2 = areaM2 / 1e6;
    return name + QStringLiteral(" ") + formatNumber(km2, QStringLiteral("#####0.0")) +
           QStringLiteral("Km Sq. ") +
           formatNumber(km2 * kSqMilesPerKm2, QStringLiteral("#####0.0")) +
           QStringLiteral("Sq. miles");
}

QString missionAreaLabel(int position, const clsArea& a) {
    // Each value goes through plainText, so a non-negative value carries its leading space and no
    // leading zero; a POA of 0.5 reads "POA = .5".
    return QStringLiteral("-") + QStringLiteral("A # ") + QString::number(position) +
           QStringLiteral(" =") + a.Areaname() + QStringLiteral("> ") + QStringLiteral("POA =") +
           plainText(a.POA) + QStringLiteral(" PDEN= ") + plainText(a.PDEN) +
           QStringLiteral(" POD= ") + plainText(a.POD) + QStringLiteral(" POS= ") +
           plainText(a.POS) + QStringLiteral(">");
}

QString missionAreaLabel(int position, const clsArea& a, const AreaDisplayValue* shown) {
    // A shown label that exists and is not empty replaces the POA, PDEN, POD and POS block;
    // otherwise the plain label is used.
    if (!shown || shown->label.isEmpty())
        return missionAreaLabel(position, a);
    return QStringLiteral("-") + QStringLiteral("A # ") + QString::number(position) +
           QStringLiteral(" =") + a.Areaname() + QStringLiteral("> ") + shown->label +
           QStringLiteral(">");
}

std::map<int, QString> missionAreaLabels(const ModuleState& state, const AreaDisplay* display) {
    std::map<int, QString> labels;
    if (!state.colMissionAreas)
        return labels;
    int position = 0;
    for (const AreaPtr& a : *state.colMissionAreas) {
        // The position counts every entry, even null or polygon-less ones, so the numbers match
        // those drawn in step 7. The map is keyed by AreaID, so a repeated ID keeps the last
        // label.
        ++position;
        if (!a || !a->AreaPolygon())
            continue;
        labels[a->AreaID()] =
            missionAreaLabel(position, *a, display ? display->find(a->AreaID()) : nullptr);
    }
    return labels;
}

QString defaultRouteLabel(const QString& name, double lengthM) {
    const double km = lengthM / 1000;
    return name + QStringLiteral(" ") + formatNumber(km, QStringLiteral("####0.0")) +
           QStringLiteral("Km") + QStringLiteral("/ ") +
           formatNumber(km * kLabelMilesPerKm, QStringLiteral("####0.0")) +
           QStringLiteral(" miles");
}

QString missionRouteLabel(const QString& name, double lengthM) {
    const double km = lengthM / 1000;
    // A name equal to "none" in any letter case is dropped. The text then starts with the space
    // before the kilometres.
    const QString n = name.toLower() == QLatin1String("none") ? QString() : name;
    return n + QStringLiteral(" ") + formatNumber(km, QStringLiteral("####0.0")) +
           QStringLiteral("Km/") + formatNumber(km * kLabelMilesPerKm, QStringLiteral("####0.0")) +
           QStringLiteral(" miles");
}

AreaFill missionAreaFill(const clsArea& a) {
    return missionAreaFill(a, nullptr);
}

AreaFill missionAreaFill(const clsArea& a, const AreaDisplayValue* shown) {
    AreaFill f;
    // Outline and fill start as the area's own colour. Cross hatching is used when shading is on,
    // a solid fill otherwise.
    f.color = static_cast<OleColor>(a.AreaColor());
    f.outline = f.color;
    f.style = a.ShadeBool ? static_cast<int>(FillStyle::Cross) : static_cast<int>(FillStyle::Solid);
    if (a.ShadeBool) {
        quint8 i = 0;
        // A shown shade takes precedence. Otherwise ShadeValue picks the value, passed with 100
        // for POA and POS and with 1 for POD and PDEN. An unknown ShadeValue leaves the intensity
        // at 0.
        if (shown && shown->hasShade())
            i = ShadeIntensity(shown->shade, 1);
        else
            switch (a.ShadeValue) {
            case 1:
                i = ShadeIntensity(a.POA, 100);
                break;
            case 2:
                i = ShadeIntensity(a.POD, 1);
                break;
            case 3:
                i = ShadeIntensity(a.PDEN, 1);
                break;
            case 4:
                i = ShadeIntensity(a.POS, 100);
                break;
            default:
                break;
            }
        // ShadeColor 1, 2 or 3 puts the intensity in the red, green or blue channel, with a
        // full-strength outline of that channel. Any other value keeps the area colour with a
        // white outline.
        switch (a.ShadeColor) {
        case 1:
            f.color = rgb(i, 0, 0);
            f.outline = rgb(255, 0, 0);
            break;
        case 2:
            f.color = rgb(0, i, 0);
            f.outline = rgb(0, 255, 0);
            break;
        case 3:
            f.color = rgb(0, 0, i);
            f.outline = rgb(0, 0, 255);
            break;
        default:
            f.outline = rgb(255, 255, 255);
            break;
        }
    }
    // The selection colour overrides the outline last, whatever the shading chose.
    if (a.Selected)
        f.outline = kSelectionColor;
    return f;
}

namespace {

Symbol marker(double size, int style, OleColor color) {
    Symbol s(SymbolType::Marker);
    s.setSize(size);
    s.setStyle(style);
    s.setColor(color);
    return s;
}

// Black or white, whichever differs more in brightness from `c` (red in the low byte).
OleColor contrasting(OleColor c) {
    // Weighted brightness with red in the low byte. For example, pure red gives 0.299 × 255 ≈ 76
    // (below 128, so white), and yellow (255, 255, 0) gives about 226 (so black).
    const double luma = 0.299 * (c & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * ((c >> 16) & 0xFF);
    return luma < 128 ? rgb(255, 255, 255) : rgb(0, 0, 0);
}

Symbol lineSymbol(double size, int style, OleColor color) {
    Symbol s(SymbolType::Line);
    s.setSize(size);
    s.setStyle(style);
    s.setColor(color);
    return s;
}

Symbol fill(double size, int style, OleColor color, OleColor outline, bool outlineOn = true) {
    Symbol s(SymbolType::Fill);
    s.setSize(size);
    s.setStyle(style);
    s.setColor(color);
    s.setOutlineColor(outline);
    s.setOutline(outlineOn);
    return s;
}

TextSymbol textSymbol(OleColor color) {
    TextSymbol t;
    t.setFont(QFont(QStringLiteral("Arial"), 10));
    t.setColor(color);
    t.setHorizontalAlignment(0);
    t.setVerticalAlignment(6);
    return t;
}

// Runs one object's drawing; an exception or a false answer counts the object as skipped.
template <class F> void each(OverlayResult& r, F&& draw) {
    // Only std::exception is caught; anything else leaves the pass. Shapes drawn before a throw
    // stay drawn, but the object is counted as skipped.
    try {
        if (draw())
            ++r.drawn;
        else
            ++r.skipped;
    } catch (const std::exception&) {
        ++r.skipped;
    }
}

// The ring's label point: the centre moved north by half the ring's own height (map units).
bool drawRingLabel(MapView& view, const Ellipse& ring, const CoordSys& mapCs, OleColor color) {
    // The height is measured in metres in the ring's own UTM zone, for the label text only. A
    // non-finite height skips the label and counts the ring as skipped.
    const double h = extentHeightInOwnZoneM(ring, mapCs);
    if (!std::isfinite(h))
        return false;
    const Point c = ring.center();
    // The position uses ring.height() in map units, not the metre figure.
    const Point at(c.x(), c.y() + ring.height() / 2);
    view.drawText(ringLabel(h), at, textSymbol(color));
    return true;
}

} // namespace

// The groups are drawn in a fixed order, so later groups lie over earlier ones. The result counts
// drawn and skipped objects, and null entries are counted in neither.
OverlayResult drawMissionOverlay(MapView& view, ModuleState& state, const AreaDisplay* display) {
    OverlayResult r;
    // May be null. Labels that need metres then fail and count as skipped, and GPS fixes are drawn
    // in degrees as they are.
    const CoordSysPtr mapCs = view.coordinateSystem();

    // 1. Points of interest.
    for (const PntIntPtr& p : *state.colPointsOfInterest) {
        if (!p || !p->MapPnt)
            continue;
        each(r, [&] {
            const OleColor own = static_cast<OleColor>(p->PntColor);
            // Selection recolours only the marker; the label keeps the point's own colour.
            view.drawShape(*p->MapPnt, marker(10, 0, p->Selected ? kSelectionColor : own));
            view.drawText(pointOfInterestLabel(p->PntName), *p->MapPnt, textSymbol(own));
            return true;
        });
    }

    // 2. Bearings.
    for (const BearingPtr& b : *state.colBearings) {
        if (!b)
            continue;
        each(r, [&] {
            const OleColor own = static_cast<OleColor>(b->BearingColor());
            Line line({Points{*b->BearingPoint1(), *b->BearingPoint2()}});
            view.drawShape(line, lineSymbol(1, 0, own));
            view.drawText(bearingLabel(b->BearingAngle()), line, textSymbol(own));
            return true;
        });
    }

    // 3. Probability rings; 4. distance rings.
    for (const ConRingPtr& ring : *state.colProbabilityRings) {
        if (!ring || !ring->ConRing() || ring->ConRing()->isEmpty())
            continue;
        each(r, [&] {
            const OleColor own = static_cast<OleColor>(ring->AreaColor());
            // The outline is on only when the ring's colour is not 0.
            view.drawShape(*ring->ConRing(), fill(2, 1, own, own, own != 0));
            // With no coordinate system the ring is still drawn, but it counts as skipped because
            // its label is missing.
            return mapCs && drawRingLabel(view, *ring->ConRing(), *mapCs, own);
        });
    }
    for (const ConRingPtr& ring : *state.colDistanceRings) {
        if (!ring || !ring->ConRing() || ring->ConRing()->isEmpty())
            continue;
        each(r, [&] {
            const OleColor own = static_cast<OleColor>(ring->AreaColor());
            // A fill colour of 0 under a style-1 fill. The outline carries the ring's colour, or
            // the selection colour.
            Symbol s = fill(3, 1, 0, ring->Selected ? kSelectionColor : own);
            view.drawShape(*ring->ConRing(), s);
            return mapCs && drawRingLabel(view, *ring->ConRing(), *mapCs, own);
        });
    }

    // 5. Route buffers.
    for (const TrailPtr& t : *state.colMissionRoutes) {
        if (!t)
            continue;
        const PolygonPtr buffer = t->BufferPoly();
        // The negated test also drops a NaN area, besides zero and negative areas.
        if (!buffer || !(buffer->area() > 0))
            continue;
        each(r, [&] {
            const OleColor c = static_cast<OleColor>(t->BufferColor());
            view.drawShape(*buffer, fill(3, 1, c, c));
            return true;
        });
    }

    // 6. Default areas.
    for (const AreaPtr& a : *state.colDefaultAreas) {
        if (!a || !a->AreaPolygon() || !a->Visible)
            continue;
        each(r, [&] {
            const OleColor own = static_cast<OleColor>(a->AreaColor());
            const OleColor c = a->Selected ? kSelectionColor : own;
            view.drawShape(*a->AreaPolygon(), fill(3, 1, c, c));
            // NAN stands for a missing coordinate system, so one finiteness test covers both that
            // and a failed conversion. The area is drawn in either case, but its label is not.
            const double m2 = mapCs ? areaInOwnZoneM2(*a->AreaPolygon(), *mapCs) : NAN;
            if (!std::isfinite(m2))
                return false;
            view.drawText(defaultAreaLabel(a->Areaname(), m2), *a->AreaPolygon(), textSymbol(own));
            return true;
        });
    }

    // 7. Mission areas with their grids.
    int position = 0;
    for (const AreaPtr& a : *state.colMissionAreas) {
        // Incremented before the skip, to keep the numbering identical to missionAreaLabels.
        ++position;
        if (!a || !a->AreaPolygon() || !a->Visible)
            continue;
        each(r, [&] {
            const AreaDisplayValue* shown = display ? display->find(a->AreaID()) : nullptr;
            const AreaFill f = missionAreaFill(*a, shown);
            const OleColor own = static_cast<OleColor>(a->AreaColor());
            view.drawShape(*a->AreaPolygon(), fill(3, f.style, f.color, f.outline));
            view.drawText(missionAreaLabel(position, *a, shown), *a->AreaPolygon(),
                          textSymbol(own));
            // Lines in the area's own colour vanish into a solid fill of that colour: over a
            // solid fill they are black or white, whichever stands out from the fill.
            const Symbol grid = lineSymbol(
                1, 0, f.style == static_cast<int>(FillStyle::Solid) ? contrasting(f.color) : own);
            // Grid lines are numbered from 1 to GetGridCount, and null lines are passed over.
            for (qint16 k = 1; k <= a->GetGridCount(); ++k)
                if (const LinePtr g = a->GetGridLine(k))
                    view.drawShape(*g, grid);
            return true;
        });
    }

    // 8. Default routes; 9. mission routes.
    for (const TrailPtr& t : *state.colDefaultRoutes) {
        if (!t || !t->AreaLine() || !t->Visible)
            continue;
        each(r, [&] {
            const OleColor own = static_cast<OleColor>(t->AreaColor());
            view.drawShape(*t->AreaLine(), lineSymbol(3, 2, t->Selected ? kSelectionColor : own));
            const double m = mapCs ? lengthInOwnZoneM(*t->AreaLine(), *mapCs) : NAN;
            if (!std::isfinite(m))
                return false;
            view.drawText(defaultRouteLabel(t->TrailName(), m), *t->AreaLine(), textSymbol(own));
            return true;
        });
    }
    for (const TrailPtr& t : *state.colMissionRoutes) {
        if (!t || !t->AreaLine() || !t->Visible)
            continue;
        each(r, [&] {
            const OleColor own = static_cast<OleColor>(t->AreaColor());
            view.drawShape(*t->AreaLine(), lineSymbol(3, 4, t->Selected ? kSelectionColor : own));
            // A mission route with no name is drawn without a label and still counts as drawn.
            if (t->TrailName().isEmpty())
                return true;
            const double m = mapCs ? lengthInOwnZoneM(*t->AreaLine(), *mapCs) : NAN;
            if (!std::isfinite(m))
                return false;
            view.drawText(missionRouteLabel(t->TrailName(), m), *t->AreaLine(), textSymbol(own));
            return true;
        });
    }

    // 10. GPS positions: played WGS 84 fixes, drawn in the map's system.
    if (!state.GPSTrackPoints.empty()) {
        each(r, [&] {
            // The whole track counts as one object. Longitude and latitude are converted in place
            // from WGS 84 (EPSG 4326) into the map's system; the static system is created once per
            // process.
            const std::size_t n = state.GPSTrackPoints.size();
            std::vector<double> xs(n);
            std::vector<double> ys(n);
            for (std::size_t i = 0; i < n; ++i) {
                xs[i] = state.GPSTrackPoints[i].lonDeg;
                ys[i] = state.GPSTrackPoints[i].latDeg;
            }
            if (mapCs) {
                static const CoordSysPtr wgs84 = CoordSys::geographic(4326);
                if (!wgs84 || !mapCs->convertCoordinates(xs.data(), ys.data(), n, *wgs84))
                    return false;
            }
            Points track;
            track.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                track.add(xs[i], ys[i]);
            const Symbol small = marker(5, 1, 0);
            for (const Point& p : track)
                view.drawShape(p, small);
            // The last fix gets a larger marker of style 3 in colour 255 (red in the low byte).
            // The track has at least one point, because the list was checked as non-empty above.
            view.drawShape(track.points().back(), marker(10, 3, 255));
            return true;
        });
    }

    // 11. Text labels.
    for (const PntIntPtr& p : *state.colTextLabels) {
        if (!p || !p->MapPnt)
            continue;
        each(r, [&] {
            view.drawText(p->PntName, *p->MapPnt, textSymbol(static_cast<OleColor>(p->PntColor)));
            return true;
        });
    }

    // 12. Drawn lines; 13. drawn polygons.
    for (const TrailPtr& t : *state.colDrawnLines) {
        if (!t || !t->AreaLine())
            continue;
        each(r, [&] {
            view.drawShape(*t->AreaLine(), lineSymbol(1, 0, static_cast<OleColor>(t->AreaColor())));
            return true;
        });
    }
    for (const AreaPtr& a : *state.colDrawnPolygons) {
        if (!a || !a->AreaPolygon())
            continue;
        each(r, [&] {
            view.drawShape(*a->AreaPolygon(),
                           fill(1, 1, kActiveBorderColor, static_cast<OleColor>(a->AreaColor())));
            return true;
        });
    }

    // 14. Sectors.
    for (const SecAPtr& s : *state.colSectors) {
        if (!s || !s->SectorLines)
            continue;
        each(r, [&] {
            const OleColor own = static_cast<OleColor>(s->SecColor);
            const Symbol ray = lineSymbol(2, 0, own);
            for (int k = 1; k <= s->SectorLines->count(); ++k) {
                const LinePtr& line = s->SectorLines->item(k);
                if (!line || line->isEmpty())
                    continue;
                view.drawShape(*line, ray);
                const Points& part = line->part(0);
                // The label goes at the line's second vertex, or at its first when the first part
                // has a single vertex.
                const Point end = part.count() > 1 ? part.item(1) : part.item(0);
                // Angles are matched to lines by the same 1-based index. A line with no angle text
                // gets only the degree mark.
                const QString angle = s->SectorAngles && k <= s->SectorAngles->count()
                                          ? s->SectorAngles->item(k)
                                          : QString();
                view.drawText(angle + kDegreeMark, end, textSymbol(own));
            }
            return true;
        });
    }

    // 15. Call assignments: logged positions in the storage system.
    for (const CallAssPtr& c : *state.colCallAssignments) {
        if (!c || !c->Visible || !c->CallPoints)
            continue;
        each(r, [&] {
            const Symbol m = marker(15, 3, static_cast<OleColor>(c->CallColor));
            // Positions are converted only when the map is projected and a storage system is set;
            // otherwise the stored x, y are drawn as they are.
            const bool convert = mapCs && mapCs->isProjected() && state.StorageCoordSys;
            bool all = true;
            for (const CallPointPtr& cp : *c->CallPoints) {
                if (!cp)
                    continue;
                Point p(cp->x, cp->y);
                if (convert) {
                    const PointPtr q = mapCs->convertPoint(p, *state.StorageCoordSys);
                    // A point that fails to convert is left out, but the rest are still drawn. The
                    // failure makes the whole assignment count as skipped.
                    if (!q) {
                        all = false;
                        continue;
                    }
                    p = *q;
                }
                view.drawShape(p, m);
            }
            return all;
        });
    }
    return r;
}

} // namespace fenmap
