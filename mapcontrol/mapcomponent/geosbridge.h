// Internal: conversion of shapes to and from GEOS geometries, and the ring nesting rule.
#pragma once

#include "mapcomponent/shapes.h"

#include <geos_c.h>
#include <memory>
#include <vector>

namespace fenmap::detail {

// A GEOS context for the calling thread, with its notices and errors silenced.
GEOSContextHandle_t geosContext();

struct GeosDeleter {
    void operator()(GEOSGeometry* g) const;
};
using GeosPtr = std::unique_ptr<GEOSGeometry, GeosDeleter>;

// A valid GEOS geometry for the shape (polygons repaired with MakeValid when needed); null
// for an empty shape or degenerate input (a line part of one point, a ring of two).
GeosPtr toGeos(const Shape& shape);
// The polygonal or linear parts of a GEOS geometry; other parts are dropped. Always non-null.
PolygonPtr polygonFromGeos(const GEOSGeometry* g);
LinePtr lineFromGeos(const GEOSGeometry* g);

// Outer rings with their holes: rings are ordered by absolute area, and a ring is a hole when
// it lies inside an odd number of larger rings; each hole joins the smallest outer ring that
// holds it. Rings of fewer than three distinct points are left out.
struct RingGroup {
    int outer;
    std::vector<int> holes;
};
std::vector<RingGroup> groupRings(const std::vector<Points>& rings);
// Twice the signed area of a ring (positive counter-clockwise), closing it implicitly.
double signedArea2(const Points& ring);
bool ringContains(const Points& ring, double x, double y);

} // namespace fenmap::detail
