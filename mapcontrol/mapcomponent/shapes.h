// Shapes of the map component: point, point list, line, polygon, rectangle and ellipse.
//
// Sharing: shapes are held through std::shared_ptr (the aliases ShapePtr, PointPtr, ...).
// Copying the pointer shares the object, so a caller that stores a polygon "by value" or
// "by reference" refers to the same object either way; a caller that wants an independent
// copy calls clone() or copies the object itself (the classes are plain copyable values).
// Operations that make a new shape (buffer, intersection, conversion between coordinate
// systems) always return a fresh object and never change their operands.
//
// Coordinates are map units of whatever coordinate system the shape lives in (metres, feet or
// degrees; x is easting or longitude, y northing or latitude). No operation throws: geometric
// operations on empty or invalid shapes answer NaN, an empty shape or false.
#pragma once

#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <memory>
#include <vector>

namespace fenmap {

// Shape type codes. Point to MultiPoint are the codes that layers and record fields report
// (21 point, 22 line, 23 polygon, 24 multipoint); Rectangle and Ellipse are shapes of the
// map component only and never stored in a layer.
enum class ShapeType : int {
    Null = 0,
    Point = 21,
    Line = 22,
    Polygon = 23,
    MultiPoint = 24,
    Rectangle = 25,
    Ellipse = 26,
};

class Shape;
class Point;
class Points;
class Line;
class Polygon;
class Rectangle;
class Ellipse;

using ShapePtr = std::shared_ptr<Shape>;
using PointPtr = std::shared_ptr<Point>;
using PointsPtr = std::shared_ptr<Points>;
using LinePtr = std::shared_ptr<Line>;
using PolygonPtr = std::shared_ptr<Polygon>;
using RectanglePtr = std::shared_ptr<Rectangle>;
using EllipsePtr = std::shared_ptr<Ellipse>;

class Shape {
public:
    virtual ~Shape() = default;

    virtual ShapeType shapeType() const = 0;
    // True when the shape has no coordinates (a default point is not empty: it is (0, 0)).
    virtual bool isEmpty() const = 0;
    // Bounding rectangle; an empty shape gives an empty rectangle (all edges NaN).
    virtual Rectangle extent() const = 0;
    // A new, independent copy of the same dynamic type.
    virtual ShapePtr clone() const = 0;

    // Shortest distance between the two shapes in map units (0 when they touch or overlap;
    // a point inside a polygon is at distance 0). NaN when either shape is empty.
    double distanceTo(const Shape& other) const;
    // True when the shapes share at least one point; false when either is empty.
    bool intersects(const Shape& other) const;
    // The area within distance (map units) of the shape, as a polygon; 0 gives the polygonal
    // form of the shape itself (an ellipse becomes its polygon). A negative distance shrinks
    // a polygon. An empty shape or a failure gives an empty polygon, never null.
    PolygonPtr buffer(double distance) const;

protected:
    Shape() = default;
    Shape(const Shape&) = default;
    Shape& operator=(const Shape&) = default;
};

class Point : public Shape {
public:
    Point() = default;
    Point(double x, double y, double z = 0.0) : mX(x), mY(y), mZ(z) {}
    explicit Point(QPointF p) : mX(p.x()), mY(p.y()) {}

    double x() const { return mX; }
    double y() const { return mY; }
    // Height or measure carried from 3-D layers; 0 for 2-D data.
    double z() const { return mZ; }
    void setX(double x) { mX = x; }
    void setY(double y) { mY = y; }
    void setZ(double z) { mZ = z; }
    QPointF toQPointF() const { return {mX, mY}; }

    ShapeType shapeType() const override { return ShapeType::Point; }
    bool isEmpty() const override;
    Rectangle extent() const override;
    ShapePtr clone() const override;

private:
    double mX = 0.0;
    double mY = 0.0;
    double mZ = 0.0;
};

// An ordered list of points: a part of a line or a ring of a polygon, or a multipoint shape.
// Indexes are 0-based; an index out of range is a programming error (checked by assert).
class Points : public Shape {
public:
    Points() = default;
    Points(std::initializer_list<Point> points) : mPoints(points) {}
    explicit Points(std::vector<Point> points) : mPoints(std::move(points)) {}

    int count() const { return static_cast<int>(mPoints.size()); }
    const Point& item(int index) const;
    Point& item(int index);
    void add(const Point& p) { mPoints.push_back(p); }
    void add(double x, double y) { mPoints.emplace_back(x, y); }
    void insert(int index, const Point& p);
    void remove(int index);
    void clear() { mPoints.clear(); }
    void reserve(std::size_t n) { mPoints.reserve(n); }

    const std::vector<Point>& points() const { return mPoints; }
    std::vector<Point>& points() { return mPoints; }
    auto begin() const { return mPoints.begin(); }
    auto end() const { return mPoints.end(); }

    ShapeType shapeType() const override { return ShapeType::MultiPoint; }
    bool isEmpty() const override { return mPoints.empty(); }
    Rectangle extent() const override;
    ShapePtr clone() const override;

private:
    std::vector<Point> mPoints;
};

// A line of one or more parts, each an ordered list of at least two points.
class Line : public Shape {
public:
    Line() = default;
    explicit Line(std::vector<Points> parts) : mParts(std::move(parts)) {}

    int partCount() const { return static_cast<int>(mParts.size()); }
    const Points& part(int index) const; // 0-based, asserted in range
    Points& part(int index);
    void addPart(Points part) { mParts.push_back(std::move(part)); }
    const std::vector<Points>& parts() const { return mParts; }
    std::vector<Points>& parts() { return mParts; }

    // Sum of the planar lengths of all parts, in map units.
    double length() const;

    ShapeType shapeType() const override { return ShapeType::Line; }
    bool isEmpty() const override;
    Rectangle extent() const override;
    ShapePtr clone() const override;

private:
    std::vector<Points> mParts;
};

// A polygon of one or more rings. Rings need not be closed (the first point is not repeated
// at the end; a repeated closing point is accepted too). Which rings are holes is found by
// nesting (a ring inside an odd number of others is a hole), so the ring orientation of the
// source does not matter. Rings made by this library run clockwise for outer rings and
// counter-clockwise for holes, as shapefiles store them.
class Polygon : public Shape {
public:
    Polygon() = default;
    explicit Polygon(std::vector<Points> parts) : mParts(std::move(parts)) {}

    int partCount() const { return static_cast<int>(mParts.size()); }
    const Points& part(int index) const;
    Points& part(int index);
    void addPart(Points ring) { mParts.push_back(std::move(ring)); }
    const std::vector<Points>& parts() const { return mParts; }
    std::vector<Points>& parts() { return mParts; }

    // Planar area in square map units (holes subtracted); 0 for an empty polygon.
    double area() const;
    // Planar perimeter of all rings in map units.
    double perimeter() const;
    // Centre of gravity of the area; NaN point for an empty polygon.
    Point centroid() const;
    // True when the point lies inside or on the boundary.
    bool contains(const Point& p) const;
    // The parts of the line that lie inside this polygon, as one line with as many parts as
    // the line enters the polygon (a concave polygon can give several); a line wholly outside
    // gives an empty line, never null. `refused`, when given, tells an empty answer because
    // GEOS could not overlay the two (an outline it cannot make valid) from a line that misses.
    LinePtr intersectLine(const Line& line, bool* refused = nullptr) const;
    // Intersection and union with another polygon; empty polygon when nothing remains.
    PolygonPtr intersectPolygon(const Polygon& other) const;
    PolygonPtr unitePolygon(const Polygon& other) const;

    ShapeType shapeType() const override { return ShapeType::Polygon; }
    bool isEmpty() const override;
    Rectangle extent() const override;
    ShapePtr clone() const override;

private:
    std::vector<Points> mParts;
};

// An axis-parallel rectangle in map coordinates: top is the larger y (north), bottom the
// smaller. The default rectangle is empty (all edges NaN); setting edges in any order is
// allowed and normalise() swaps them into place.
class Rectangle : public Shape {
public:
    Rectangle();
    Rectangle(double left, double top, double right, double bottom)
        : mLeft(left), mTop(top), mRight(right), mBottom(bottom) {}

    double left() const { return mLeft; }
    double top() const { return mTop; }
    double right() const { return mRight; }
    double bottom() const { return mBottom; }
    void setLeft(double v) { mLeft = v; }
    void setTop(double v) { mTop = v; }
    void setRight(double v) { mRight = v; }
    void setBottom(double v) { mBottom = v; }

    double width() const { return mRight - mLeft; }
    double height() const { return mTop - mBottom; }
    Point center() const { return {(mLeft + mRight) / 2, (mTop + mBottom) / 2}; }
    void normalise();
    bool contains(const Point& p) const;
    // Smallest rectangle holding both; an empty operand is ignored.
    Rectangle united(const Rectangle& other) const;
    // Grow (factor > 1) or shrink about the centre.
    void scale(double factor);
    void offset(double dx, double dy);
    // As a QRectF with y growing upward (x = left, y = bottom, width, height).
    QRectF toQRectF() const { return {mLeft, mBottom, width(), height()}; }
    static Rectangle fromQRectF(const QRectF& r);
    // The four corners as a one-ring polygon.
    PolygonPtr toPolygon() const;

    ShapeType shapeType() const override { return ShapeType::Rectangle; }
    bool isEmpty() const override;
    Rectangle extent() const override { return *this; }
    ShapePtr clone() const override;

private:
    double mLeft, mTop, mRight, mBottom;
};

// An ellipse given by its bounding rectangle (a circle when width equals height).
class Ellipse : public Shape {
public:
    Ellipse() = default;
    explicit Ellipse(const Rectangle& bounds) : mBounds(bounds) {}
    Ellipse(double left, double top, double right, double bottom)
        : mBounds(left, top, right, bottom) {}
    // Circle of the given radius about a centre.
    static Ellipse circle(const Point& center, double radius);

    const Rectangle& bounds() const { return mBounds; }
    void setBounds(const Rectangle& bounds) { mBounds = bounds; }
    double left() const { return mBounds.left(); }
    double top() const { return mBounds.top(); }
    double right() const { return mBounds.right(); }
    double bottom() const { return mBounds.bottom(); }
    Point center() const { return mBounds.center(); }
    double width() const { return mBounds.width(); }
    double height() const { return mBounds.height(); }
    // Planar area pi * a * b.
    double area() const;
    // The ellipse as a polygon of `segments` vertices (at least 8), clockwise.
    PolygonPtr toPolygon(int segments = 90) const;

    ShapeType shapeType() const override { return ShapeType::Ellipse; }
    bool isEmpty() const override { return mBounds.isEmpty(); }
    Rectangle extent() const override { return mBounds; }
    ShapePtr clone() const override;

private:
    Rectangle mBounds;
};

} // namespace fenmap
