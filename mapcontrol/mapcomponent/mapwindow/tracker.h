// Interactive tracking: the user draws a shape on the map and the caller gets it in map
// coordinates. Map tools reach tracking only through this interface, so that their logic can
// run against scripted shapes; the map window is the interactive implementation.
//
// Each call returns when the user has finished: a line or polygon ends with a double click or
// Enter, a rectangle or circle when the button is released. Escape abandons the tracking and
// returns an empty shape (never null). A line of fewer than 2 points and a polygon of fewer
// than 3 come back empty as well.
#pragma once

#include "mapcomponent/shapes.h"

#include <deque>
#include <memory>

namespace fenmap {

class Tracker {
public:
    virtual ~Tracker() = default;
    virtual LinePtr trackLine() = 0;
    virtual PolygonPtr trackPolygon() = 0;
    virtual RectanglePtr trackRectangle() = 0;
    // A circle dragged from its centre; an ellipse whose bounds are a square.
    virtual EllipsePtr trackCircle() = 0;
    // Moves the map with the pointer until the button is released.
    virtual void pan() = 0;
};

// Tracking for tests and batch use: hands out queued shapes in order; an empty queue (or a
// queued shape of another kind) gives an empty shape, as an abandoned tracking does.
class ScriptedTracker : public Tracker {
public:
    void queue(ShapePtr shape) { mQueue.push_back(std::move(shape)); }
    int pending() const { return static_cast<int>(mQueue.size()); }
    int panCount() const { return mPans; }

    LinePtr trackLine() override { return next<Line>(ShapeType::Line); }
    PolygonPtr trackPolygon() override { return next<Polygon>(ShapeType::Polygon); }
    RectanglePtr trackRectangle() override { return next<Rectangle>(ShapeType::Rectangle); }
    EllipsePtr trackCircle() override { return next<Ellipse>(ShapeType::Ellipse); }
    void pan() override { ++mPans; }

private:
    template <class T> std::shared_ptr<T> next(ShapeType type) {
        ShapePtr s;
        if (!mQueue.empty()) {
            s = std::move(mQueue.front());
            mQueue.pop_front();
        }
        if (s && s->shapeType() == type) {
            return std::static_pointer_cast<T>(s);
        }
        return std::make_shared<T>();
    }
    std::deque<ShapePtr> mQueue;
    int mPans = 0;
};

} // namespace fenmap
