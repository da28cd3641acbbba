// The few mission object methods with a body: grid lines, buffers, rings, bearing points and
// clearing the selected flags.
#include "mission/missionobjects.h"

namespace fenmap {

// The grid collection is created empty here, so GetGridCount returns 0 for a new area and
// AddGridLine never meets a null collection.
clsArea::clsArea() : mGrid(makeCollection<LinePtr>()) {}

void clsArea::AddGridLine(const LinePtr& NewLine) {
    mGrid->add(NewLine);
}

qint16 clsArea::GetGridCount() const {
    return static_cast<qint16>(mGrid->count());
}

LinePtr clsArea::GetGridLine(qint16 Index) const {
    // Index goes straight to the collection, which counts from 1, so a grid of three lines is read
    // with Index 1 to 3.
    return mGrid->item(Index);
}

PolygonPtr clsTrail::BufferPoly() {
    // Creating and keeping the polygon means a caller that edits the returned shape edits the one
    // the route holds.
    if (!mBufferPoly)
        mBufferPoly = std::make_shared<Polygon>();
    return mBufferPoly;
}

EllipsePtr ConRings::ConRing() {
    if (!mConRing)
        mConRing = std::make_shared<Ellipse>();
    return mConRing;
}

PointPtr clsBearing::BearingPoint1() {
    if (!mBearingPoint1)
        mBearingPoint1 = std::make_shared<Point>();
    return mBearingPoint1;
}

PointPtr clsBearing::BearingPoint2() {
    if (!mBearingPoint2)
        mBearingPoint2 = std::make_shared<Point>();
    return mBearingPoint2;
}

clsSecA::clsSecA()
    : SectorLines(makeCollection<LinePtr>()), SectorAngles(makeCollection<QString>()) {}

clsCallAss::clsCallAss() : CallPoints(makeCollection<CallPointPtr>()) {}

// Only the Selected flags change: TypeInt, IndexInt and the references themselves stay as they
// are.
void clearSelectedFlags(const TempSelect& selection) {
    if (selection.pArea)
        selection.pArea->Selected = false;
    if (selection.pConRing)
        selection.pConRing->Selected = false;
    if (selection.pPntInt)
        selection.pPntInt->Selected = false;
    if (selection.pTrail)
        selection.pTrail->Selected = false;
}

} // namespace fenmap
