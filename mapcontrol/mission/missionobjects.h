// The mission object classes (areas, routes, rings, bearings, points, sectors, call
// assignments, the selection record) as automation objects.
#pragma once
// The mission objects the map control keeps in memory and draws over the map:
// areas, routes, distance rings, bearings, points of interest and text labels,
// sectors, call assignments with their logged positions, and the selection
// record.
//
// Each class is an automation object of the type library Fenlow 1.0: its
// fields and properties are Qt properties and its methods invokable methods,
// all under their automation names, so that a host reads and writes them
// through the meta-object system (see dispatch.h for calls by dispatch id).
// Objects are shared, never copied: they are created with std::make_shared and
// live while a collection, the selection record, a dialog or a tool holds them.
// Shapes are shared the same way: storing a shape stores the reference.
//
// Automation types map as: Boolean -> bool, Integer -> qint16, Long -> qint32,
// Single -> float, Double -> double, Byte -> quint8, String -> QString; colours
// are Long RGB values with red in the low byte. The classes do no validation.

#include "mission/collection.h"

#include "mapcomponent/shapes.h"

#include <QObject>
#include <QString>

#include <memory>

namespace fenmap {

class clsArea;
class clsTrail;
class clsConRing;
class ConRings;
class clsBearing;
class clsPntInt;
class clsSecA;
class clsCallPoint;
class clsCallAss;
class TempSelect;

using AreaPtr = std::shared_ptr<clsArea>;
using TrailPtr = std::shared_ptr<clsTrail>;
using ConRingPtr = std::shared_ptr<clsConRing>;
using ConRingsPtr = std::shared_ptr<ConRings>;
using BearingPtr = std::shared_ptr<clsBearing>;
using PntIntPtr = std::shared_ptr<clsPntInt>;
using SecAPtr = std::shared_ptr<clsSecA>;
using CallPointPtr = std::shared_ptr<clsCallPoint>;
using CallAssPtr = std::shared_ptr<clsCallAss>;
using TempSelectPtr = std::shared_ptr<TempSelect>;

// Where an object's record is kept: the layer (in the GIS data folder) it was loaded from or
// written to, and the record's IDRec there, unique within that layer. Records are found by
// this key, never by their position, which changes when a layer is packed. An empty layer
// means the object has no record of its own (drawn in memory only, loaded from a map
// template, or its record could not be written). Not part of the automation interface.
struct RecordKey {
    QString layer;
    qint32 idRec = 0;
    bool stored() const { return !layer.isEmpty(); }
};

using LineCollectionPtr = CollectionPtr<LinePtr>;
using StringCollectionPtr = CollectionPtr<QString>;
using CallPointCollectionPtr = CollectionPtr<CallPointPtr>;

// A search area, a default area or a free polygon.
class clsArea : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_clsArea")
    Q_CLASSINFO("InterfaceID", "{579F69A2-BE2D-4957-9D3F-293CDC9036FD}")
    Q_CLASSINFO("ClassID", "{5F359559-72E1-46F0-BDC7-82304DC1C9D8}")
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(float POA MEMBER POA)
    Q_PROPERTY(float POD MEMBER POD)
    Q_PROPERTY(float POS MEMBER POS)
    Q_PROPERTY(float PDEN MEMBER PDEN)
    Q_PROPERTY(quint8 ShadeValue MEMBER ShadeValue)
    Q_PROPERTY(quint8 ShadeColor MEMBER ShadeColor)
    Q_PROPERTY(bool ShadeBool MEMBER ShadeBool)
    Q_PROPERTY(bool Selected MEMBER Selected)
    Q_PROPERTY(qint32 AreaColor READ AreaColor WRITE setAreaColor)
    Q_PROPERTY(fenmap::PolygonPtr AreaPolygon READ AreaPolygon WRITE setAreaPolygon)
    Q_PROPERTY(QString Areaname READ Areaname WRITE setAreaname)
    Q_PROPERTY(qint16 AreaID READ AreaID WRITE setAreaID)

public:
    clsArea();

    bool Visible = false;   // drawn over the map when true
    float POA = 0;          // probability of area (first POA evaluation of the area dialog)
    float POD = 0;          // probability of detection (incident database; 0 when none)
    float POS = 0;          // probability of success, POA * POD
    float PDEN = 0;         // probability density, POA / area in square kilometres
    quint8 ShadeValue = 0;  // which value the shading shows
    quint8 ShadeColor = 0;  // which colour scheme the shading uses
    bool ShadeBool = false; // shading on
    bool Selected = false;  // selected for editing
    RecordKey Record;       // the area's layer record, if it has one

    qint32 AreaColor() const { return mAreaColor; }
    void setAreaColor(qint32 color) { mAreaColor = color; }
    // The outline in map coordinates; null until set. Put and put-by-reference
    // both store the given polygon itself.
    PolygonPtr AreaPolygon() const { return mAreaPolygon; }
    void setAreaPolygon(PolygonPtr polygon) { mAreaPolygon = std::move(polygon); }
    QString Areaname() const { return mAreaname; }
    void setAreaname(const QString& name) { mAreaname = name; }
    // Record number of the area (its IdRec).
    qint16 AreaID() const { return mAreaID; }
    void setAreaID(qint16 id) { mAreaID = id; }

    // Appends a grid line (shared) to the area's grid.
    Q_INVOKABLE void AddGridLine(const fenmap::LinePtr& NewLine);
    // Number of grid lines; 0 for a new area.
    Q_INVOKABLE qint16 GetGridCount() const;
    // The grid line at a 1-based position; throws CollectionError outside 1 to GetGridCount().
    Q_INVOKABLE fenmap::LinePtr GetGridLine(qint16 Index) const;

private:
    qint32 mAreaColor = 0;
    PolygonPtr mAreaPolygon;
    QString mAreaname;
    qint16 mAreaID = 0;
    LineCollectionPtr mGrid;
};

// A mission route, a default route or a free line.
class clsTrail : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_clsTrail")
    Q_CLASSINFO("InterfaceID", "{B7F2DBBE-0D1E-4174-9EC9-EAB7B9A3A51B}")
    Q_CLASSINFO("ClassID", "{CE3C0851-E748-4980-A368-CFDC24BA044B}")
    Q_PROPERTY(float StartElevation MEMBER StartElevation)
    Q_PROPERTY(float EndElevation MEMBER EndElevation)
    Q_PROPERTY(float DescElevation MEMBER DescElevation)
    Q_PROPERTY(float AscElevation MEMBER AscElevation)
    Q_PROPERTY(bool Selected MEMBER Selected)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(QString TrailName READ TrailName WRITE setTrailName)
    Q_PROPERTY(qint32 AreaColor READ AreaColor WRITE setAreaColor)
    Q_PROPERTY(fenmap::LinePtr AreaLine READ AreaLine WRITE setAreaLine)
    Q_PROPERTY(fenmap::PolygonPtr BufferPoly READ BufferPoly WRITE setBufferPoly)
    Q_PROPERTY(qint32 BufferColor READ BufferColor WRITE setBufferColor)
    Q_PROPERTY(qint32 TrailId READ TrailId WRITE setTrailId)

public:
    clsTrail() = default;

    float StartElevation = 0; // elevation at the start
    float EndElevation = 0;   // elevation at the end
    float DescElevation = 0;  // total descent
    float AscElevation = 0;   // total ascent
    bool Selected = false;
    bool Visible = false;
    RecordKey Record; // the route's layer record, if it has one

    QString TrailName() const { return mTrailName; }
    void setTrailName(const QString& name) { mTrailName = name; }
    qint32 AreaColor() const { return mAreaColor; }
    void setAreaColor(qint32 color) { mAreaColor = color; }
    // The route in map coordinates; null until set; put and put-by-reference store the line itself.
    LinePtr AreaLine() const { return mAreaLine; }
    void setAreaLine(LinePtr line) { mAreaLine = std::move(line); }
    // The buffer polygon around the route. Reading it while none is set creates
    // and keeps an empty polygon, so later reads give that same object.
    PolygonPtr BufferPoly();
    void setBufferPoly(PolygonPtr polygon) { mBufferPoly = std::move(polygon); }
    qint32 BufferColor() const { return mBufferColor; }
    void setBufferColor(qint32 color) { mBufferColor = color; }
    // Record number of the route (its IdRec).
    qint32 TrailId() const { return mTrailId; }
    void setTrailId(qint32 id) { mTrailId = id; }

private:
    QString mTrailName;
    qint32 mAreaColor = 0;
    LinePtr mAreaLine;
    PolygonPtr mBufferPoly;
    qint32 mBufferColor = 0;
    qint32 mTrailId = 0;
};

// One distance ring.
class clsConRing : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_clsConRing")
    Q_CLASSINFO("InterfaceID", "{55CF3CB5-79CF-4B55-A125-BC99847CF741}")
    Q_CLASSINFO("ClassID", "{47E0852C-5F0B-4AB8-B3DB-E69E9B2D72DF}")
    Q_PROPERTY(bool Selected MEMBER Selected)
    Q_PROPERTY(fenmap::EllipsePtr ConRing READ ConRing WRITE setConRing)
    Q_PROPERTY(qint32 AreaColor READ AreaColor WRITE setAreaColor)

public:
    clsConRing() = default;

    bool Selected = false;

    // The ring as an ellipse shape (a circle); null until set.
    EllipsePtr ConRing() const { return mConRing; }
    void setConRing(EllipsePtr ring) { mConRing = std::move(ring); }
    qint32 AreaColor() const { return mAreaColor; }
    void setAreaColor(qint32 color) { mAreaColor = color; }

private:
    EllipsePtr mConRing;
    qint32 mAreaColor = 0;
};

// A ring with a kind; part of the type library, not used by the control itself.
class ConRings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_ConRings")
    Q_CLASSINFO("InterfaceID", "{0458465C-DE39-4D10-925C-6DB8F77C6310}")
    Q_CLASSINFO("ClassID", "{C38DF39E-DF69-4B2B-9287-4A4D0897E28C}")
    Q_PROPERTY(fenmap::EllipsePtr ConRing READ ConRing WRITE setConRing)
    Q_PROPERTY(quint8 ConType MEMBER ConType)

public:
    ConRings() = default;

    quint8 ConType = 0;

    // Created (an empty ellipse) and kept on the first read while none is set.
    EllipsePtr ConRing();
    void setConRing(EllipsePtr ring) { mConRing = std::move(ring); }

private:
    EllipsePtr mConRing;
};

// A bearing line between two points.
class clsBearing : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_clsBearing")
    Q_CLASSINFO("InterfaceID", "{5D5D31EB-3875-42B7-BCFA-7841CA674412}")
    Q_CLASSINFO("ClassID", "{4236EF0B-8768-4A8A-99B9-A375D72D41D1}")
    Q_PROPERTY(qint32 BearingColor READ BearingColor WRITE setBearingColor)
    Q_PROPERTY(fenmap::PointPtr BearingPoint1 READ BearingPoint1 WRITE setBearingPoint1)
    Q_PROPERTY(fenmap::PointPtr BearingPoint2 READ BearingPoint2 WRITE setBearingPoint2)
    Q_PROPERTY(float BearingAngle READ BearingAngle WRITE setBearingAngle)

public:
    clsBearing() = default;

    qint32 BearingColor() const { return mBearingColor; }
    void setBearingColor(qint32 color) { mBearingColor = color; }
    // Start and end point; each is created (at 0, 0) and kept on the first read
    // while none is set. Put stores the given point itself.
    PointPtr BearingPoint1();
    void setBearingPoint1(PointPtr point) { mBearingPoint1 = std::move(point); }
    PointPtr BearingPoint2();
    void setBearingPoint2(PointPtr point) { mBearingPoint2 = std::move(point); }
    // Bearing in degrees.
    float BearingAngle() const { return mBearingAngle; }
    void setBearingAngle(float degrees) { mBearingAngle = degrees; }

private:
    qint32 mBearingColor = 0;
    PointPtr mBearingPoint1;
    PointPtr mBearingPoint2;
    float mBearingAngle = 0;
};

// A point of interest or a text label.
class clsPntInt : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_clsPntInt")
    Q_CLASSINFO("InterfaceID", "{0C71996E-F84F-4829-8DF0-A0D56F6C4500}")
    Q_CLASSINFO("ClassID", "{A4A7775F-E976-4236-983F-5DB8F2067979}")
    Q_PROPERTY(fenmap::PointPtr MapPnt MEMBER MapPnt)
    Q_PROPERTY(QString PntName MEMBER PntName)
    Q_PROPERTY(qint32 PntColor MEMBER PntColor)
    Q_PROPERTY(bool Selected MEMBER Selected)

public:
    clsPntInt() = default;

    PointPtr MapPnt; // position in map coordinates; null until set
    QString PntName; // name of the point, or the label text
    qint32 PntColor = 0;
    bool Selected = false;
    RecordKey Record; // the point's layer record, if it has one
};

// An angular sector: radial lines with angle labels.
class clsSecA : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_clsSecA")
    Q_CLASSINFO("InterfaceID", "{2EA4A47A-36BB-4822-BAEA-7B8BE9BFD792}")
    Q_CLASSINFO("ClassID", "{DC09B2D1-8482-4BBD-8762-420FC460E2EF}")
    Q_PROPERTY(fenmap::LineCollectionPtr SectorLines MEMBER SectorLines)
    Q_PROPERTY(qint32 SecColor MEMBER SecColor)
    Q_PROPERTY(fenmap::StringCollectionPtr SectorAngles MEMBER SectorAngles)

public:
    clsSecA();

    LineCollectionPtr SectorLines; // radial lines; created empty
    qint32 SecColor = 0;
    StringCollectionPtr SectorAngles; // angle labels, parallel to SectorLines; created empty
};

// One logged position of a call assignment, in the storage coordinate system.
class clsCallPoint : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_clsCallPoint")
    Q_CLASSINFO("InterfaceID", "{12152165-27E0-4365-AAA3-1F62F0476136}")
    Q_CLASSINFO("ClassID", "{1E106D63-154B-4B6F-8E84-5263F56EDCD9}")
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)

public:
    clsCallPoint() = default;
    clsCallPoint(double px, double py) : x(px), y(py) {}

    double x = 0;
    double y = 0;
};

// A call assignment (a field team's radio call sign) with its logged positions.
class clsCallAss : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_clsCallAss")
    Q_CLASSINFO("InterfaceID", "{2FB9A0CE-75B2-4EE4-8FAE-B68AA823C3FA}")
    Q_CLASSINFO("ClassID", "{32F1D3E7-F331-4824-B55B-DA9B7C0BD7D3}")
    Q_PROPERTY(fenmap::CallPointCollectionPtr CallPoints MEMBER CallPoints)
    Q_PROPERTY(qint32 CallColor MEMBER CallColor)
    Q_PROPERTY(QString CallName MEMBER CallName)
    Q_PROPERTY(bool Visible MEMBER Visible)

public:
    clsCallAss();

    CallPointCollectionPtr CallPoints; // positions in logging order; created empty
    qint32 CallColor = 0;              // track colour
    QString CallName;                  // assignment name
    bool Visible = false;
};

// The selection record: which object the selection tool picked, and where.
class TempSelect : public QObject {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_TempSelect")
    Q_CLASSINFO("InterfaceID", "{479E2ED0-C8C7-4810-B488-3026B2618401}")
    Q_CLASSINFO("ClassID", "{DC112282-E7C1-4A96-974E-592CD4BF28AF}")
    Q_PROPERTY(qint16 TypeInt MEMBER TypeInt)
    Q_PROPERTY(qint16 IndexInt MEMBER IndexInt)
    Q_PROPERTY(fenmap::TrailPtr pTrail MEMBER pTrail)
    Q_PROPERTY(fenmap::AreaPtr pArea MEMBER pArea)
    Q_PROPERTY(fenmap::PntIntPtr pPntInt MEMBER pPntInt)
    Q_PROPERTY(fenmap::ConRingPtr pConRing MEMBER pConRing)

public:
    TempSelect() = default;

    qint16 TypeInt = 0;  // kind of the selected object: a SelectionType code, 0 for none
    qint16 IndexInt = 0; // 1-based position of the object in its collection
    TrailPtr pTrail;     // the selected route or line
    AreaPtr pArea;       // the selected area or polygon
    PntIntPtr pPntInt;   // the selected point
    ConRingPtr pConRing; // the selected ring
};

// Codes of TempSelect::TypeInt: the collection searched and the reference set.
enum class SelectionType : qint16 {
    None = 0,
    MissionArea = 1,     // colMissionAreas, pArea
    DrawnPolygon = 2,    // colDrawnPolygons, pArea
    DefaultArea = 3,     // colDefaultAreas, pArea
    DefaultRoute = 4,    // colDefaultRoutes, pTrail
    MissionRoute = 5,    // colMissionRoutes, pTrail
    DrawnLine = 6,       // colDrawnLines, pTrail
    PointOfInterest = 7, // colPointsOfInterest, pPntInt
    DistanceRing = 8,    // colDistanceRings, pConRing
};

// Clears Selected on each object the record refers to (area, ring, point,
// route, in this order), skipping empty references.
void clearSelectedFlags(const TempSelect& selection);

} // namespace fenmap
