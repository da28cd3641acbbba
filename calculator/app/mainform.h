// The calculator's main window: a position in longitude and latitude and in UTM easting,
// northing and zone on one of the 23 datums, a decimal date and an elevation; the magnetic
// declination with its annual change, the grid convergence, the grid-magnetic angle, a
// caution where a compass cannot be trusted, a bearing diagram of true, grid and magnetic north
// and a world map with a marker. The window has a fixed size.
//
// Every user change (typing, an up-down arrow, a list choice, a click or drag on the map) runs
// one synchronous recomputation inside its handler, which rewrites the other notation and the
// results. The program's own writes into its fields raise the fields' change handling like a
// user edit does (see fields.h); the Skip flags, one per field group, swallow those.
//
// Members and handlers carry the window's own names. The state members are public: the program
// frame (menu commands, start position, saved settings) and the tests read and set them.
#pragma once

#include "app/calculatormodel.h"
#include "app/fields.h"
#include "app/mapimage.h"
#include "app/messagesink.h"
#include "fieldmodel/magnet.h"
#include "fieldmodel/modelchoice.h"
#include "geodesy/projection.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;

namespace kestrin {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Message boxes go here; the window starts with a QtMessageSink of its own. Not owned.
    void setMessageSink(MessageSink* sink) { mSink = sink ? sink : mQtSink.get(); }

    // Step 1 of FormActivate: sets the start position (Longitude, Latitude and possibly
    // Elevation, DecimalDate, Datum) from the command line or the saved settings. Set by the
    // program frame; while unset the position stays as it is.
    std::function<void(TMainForm&)> StartPositionSource;

    // Controls, named as in the window.
    MapImage *UTM_NW, *UTM_NE, *UTM_SW, *UTM_SE;
    EditField *LonEdit, *LonEditMinutes, *LatEdit, *LatEditMinutes;
    EditField *XEdit, *XEditMeters, *YEdit, *YEditMeters, *ZoneEdit, *DateEdit, *ElevEdit;
    UpDown *LonUpDown, *LonUpDownMinutes, *LatUpDown, *LatUpDownMinutes;
    UpDown *XUpDown, *XUpDownMeters, *YUpDown, *YUpDownMeters, *ZoneUpDown, *DateUpDown,
        *ElevUpDown;
    QLabel *LonDecimal, *LatDecimal, *DecValue, *ConValue;
    // The annual change of the declination, the grid-magnetic angle ("Magnetic to grid: add
    // 3.12°") and the compass caution; empty while the declination is.
    QLabel *DecChangeValue, *GridMagValue, *CautionValue;
    // WMM2025's declination uncertainty ("Declination: ± 0.37°") and the MGRS reference of the
    // position on WGS 84 ("MGRS (WGS 84): 10T ER 97168 20358" when the datum is another).
    QLabel *DecUncValue, *MgrsValue;
    QComboBox *ContinentSwitch, *DatumSwitch;
    MapImage* Compass;

    // State: the model holds it; the window's names refer to the model's members.
    CalculatorModel Model;
    std::int32_t& Datum = Model.Datum;                   // datum index 0..22
    std::unique_ptr<magnet1>& Magnet = Model.Magnet;     // the field model of the date
    ModelSet& Models = Model.Models;                     // "Latest models for past dates"
    std::unique_ptr<utm>& Projection = Model.Projection; // the zone of the current position
    double& Longitude = Model.Longitude;                 // radians, east positive
    double& Latitude = Model.Latitude;                   // radians, north positive
    double& Easting = Model.Easting;                     // metres
    double& Northing = Model.Northing;                   // metres
    double& Elevation = Model.Elevation;                 // km
    float& DecimalDate = Model.DecimalDate;              // years
    std::time_t& StartTime = Model.StartTime;            // when the window was built
    std::int32_t& Zone = Model.Zone;                     // signed zone shown in ZoneEdit
    std::int32_t& East = Model.East;   // 1: the world quarter lies east of Greenwich
    std::int32_t& North = Model.North; // 1: the world quarter lies north of the equator
    // True once a calculate of the current model succeeded; until then the declination is
    // shown empty and the compass without a needle.
    bool& ModelComputed = Model.ModelComputed;
    char (&MessageText)[64] = Model.MessageText; // the model's failure message
    bool SkipLon = true, SkipLat = true, SkipEasting = true, SkipNorthing = true;
    bool SkipZone = true, SkipDate = true, SkipElevation = true;
    bool SkipDatum = false;
    bool EastingStepped = false; // the easting change came from the kilometre arrows

    // The map marker: a 5 x 5 square, index 5 x row + column.
    std::array<QRgb, 25> MarkerPattern;
    std::array<QRgb, 25> SavedPixels{};
    std::int32_t MarkerLeft = 0, MarkerTop = 0, MarkerRight = 0, MarkerBottom = 0;
    bool MarkerShown = false;
    bool MarkerSuspended = true; // before the first activation and while the map is pressed

    // Handlers. Each change handler serves both fields of its pair (the sender).
    void FormActivate();
    void LonEditChange(EditField* sender);
    void LatEditChange(EditField* sender);
    void XEditChange(EditField* sender);
    void YEditChange(EditField* sender);
    void ZoneEditChange();
    void DateEditChange();
    void ElevEditChange();
    void DatumSwitchChange();
    void ContinentSwitchChange();
    void LonUpDownChanging();
    void LonUpDownMinutesChanging();
    void LatUpDownChanging();
    void LatUpDownMinutesChanging();
    void XUpDownChanging();
    void XUpDownMetersChanging();
    void YUpDownChanging();
    void YUpDownMetersChanging();
    void ZoneUpDownChanging();
    void DateUpDownChanging();
    void ElevUpDownChanging();
    void UTM_MapMouseDown(MapImage* sender, int x, int y);
    void UTM_MapMouseMove(MapImage* sender, int x, int y);
    void UTM_MapMouseUp(MapImage* sender, int x, int y);

    // Operations.

    // Reads, checks and converts a field: radians for the degree and minute fields (signed by
    // East or North), metres for the easting and northing fields, the number for DateEdit and
    // ZoneEdit, km for ElevEdit (which holds metres). A "." or "-" in a degree or kilometre
    // field is removed with a message box. Values beyond +/-100000 count as 0.
    double GetEditValue(EditField* field);
    // Formats the value that belongs to a field or result label and writes it.
    void ShowValue(QWidget* control);
    // Chooses the models that answer (Options > "Latest models for past dates"): the model is
    // replaced when another family answers for the date now, and the results are shown again.
    void SetModelSet(ModelSet set);
    // The model's grid-magnetic angle, radians (calculatormodel.h).
    double GridMagneticAngle() const { return Model.GridMagneticAngle(); }
    void ShowGrid(bool show);
    void ShowGeographic(bool show);
    void DrawCompass();
    void ShowQuarter();
    void PlaceMarker();
    void DrawMarker(MapImage* image, int x, int y);

    // The geographic update after Longitude or Latitude changed: zone check and rebuild (G1),
    // forward projection (G2), grid fields (G3), model (G4), results (G5) and, when
    // `placeMarker` and the marker is not suspended, the marker (G6).
    void GeographicUpdate(bool placeMarker);
    // True when no suppress flag is set (the state between handlers).
    bool NoSkipFlagSet() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void InitControls();
    void ShowResults();        // G5
    void ShowZone();           // ZoneEdit from Zone, its change swallowed
    void ShowDecimalDegrees(); // LonDecimal, LatDecimal with their hemisphere letters
    void ShowMgrs();           // MgrsValue
    void ShowBearingValues();  // DecChangeValue, GridMagValue, CautionValue, MgrsValue
    void ClearResults();       // empties every result label
    void PixelToPosition(MapImage* image, int x, int y);
    MapImage* VisibleMap(std::initializer_list<MapImage*> order) const;
    void RestoreMarkerPixels(MapImage* image);
    void message(const char* text);

    std::unique_ptr<QtMessageSink> mQtSink;
    MessageSink* mSink = nullptr;
    bool mActivatedOnce = false;
    bool mOtherFormWasActive = false;
};

} // namespace kestrin
