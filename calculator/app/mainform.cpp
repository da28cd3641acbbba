// TMainForm: the controls, reading and showing values, the recomputation handlers of every
// field and up-down, the compass, the maps and the marker.
#include "app/mainform.h"

#include "app/numbertext.h"
#include "geodesy/datums.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <climits>
#include <cmath>
#include <ctime>

namespace kestrin {

namespace {

// Conversion factors between radians, which the model and every stored angle use, and the degrees
// shown in the fields: 180 / pi and pi / 180.
constexpr double RadToDeg = 57.29577951308232;
constexpr double DegToRad = 0.017453292519943295;
constexpr double Pi = 3.14159265358979323846;
constexpr double HalfPi = Pi / 2;

constexpr const char* MessageCaption = "Zizerezevi Vezizide Vadaduzor";
constexpr const char* DecimalMessage = "Decimal values not allowed in this field";
constexpr const char* NegativeMessage = "Negitive values not allowed in this field";
constexpr const char* MapHint = "Click or drag mouse on map";

// Indexed as 2 * North + East. North 0 and East 0 give item 0, South America; North 0 and East 1
// give Africa/Australia; North 1 and East 0 give North America; both 1 give Europa/Asia. The same
// index chooses the map in ShowQuarter.
const char* const ContinentItems[] = {"South America", "Africa/Australia", "North America",
                                      "Europa/Asia"};

// Truncation toward zero into a 32-bit integer. Values beyond the integer range are held at
// its ends and NaN gives 0, where a plain conversion would be undefined.
std::int32_t truncToInt(double v) {
    // NaN is the only value that is unequal to itself.
    if (!(v == v))
        return 0;
    // Both bounds are exactly representable doubles, so the comparisons themselves are exact.
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<std::int32_t>(v);
}

// The pattern is passed to a varargs formatter, so it must match this overload's type: "%f"
// patterns go with the double overload, "%d" patterns with the int overload.
QString format(const char* pattern, double v) {
    return QString::asprintf(pattern, v);
}

QString format(const char* pattern, int v) {
    return QString::asprintf(pattern, v);
}

// An angle in degrees as its magnitude with the letter of its side: "2.71° W". A value that
// rounds to zero at `decimals` takes the positive side's letter.
QString sided(double degrees, int decimals, const char* positive, const char* negative) {
    // The side comes from the sign, tested only when the value does not round to zero. Example
    // with decimals 2: -2.714 gives "2.71° W", and -0.004 gives "0.00° E" because 0.004 is below
    // 0.005.
    const double shown = std::fabs(degrees);
    const bool isNegative = degrees < 0 && shown >= 0.5 * std::pow(10.0, -decimals);
    return QString::asprintf("%.*f° %s", decimals, shown, isNegative ? negative : positive);
}

} // namespace

// mSink points at the owned mQtSink, so message() goes through it. MarkerPattern is filled before
// the controls exist, and InitControls needs the controls that buildControls creates. The filter
// is installed on the application object, so eventFilter sees the events of every object, not only
// this window's.
TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), mQtSink(std::make_unique<QtMessageSink>(this)), mSink(mQtSink.get()) {
    MarkerPattern.fill(qRgb(255, 0, 0));
    buildControls();
    InitControls();
    // FormActivate runs again when the window is reactivated after another form of the
    // program (such as the About box) was shown; message boxes, file dialogs and other programs
    // do not count, as they are no forms of the program.
    qApp->installEventFilter(this);
}

TMainForm::~TMainForm() = default;

// Creates every control at a fixed position on a 560 x 452 client area and connects their signals
// to the handlers below; the fields it sets are used by all the other methods.
void TMainForm::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName("Client");
    client->setFixedSize(560, 452);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    client->setFont(font);
    setCentralWidget(client);

    // Order NW, NE, SW, SE, matching mapControls and mapNames index by index.
    const QImage maps[] = {QImage(":/maps/utm_nw.png"), QImage(":/maps/utm_ne.png"),
                           QImage(":/maps/utm_sw.png"), QImage(":/maps/utm_se.png")};
    MapImage** mapControls[] = {&UTM_NW, &UTM_NE, &UTM_SW, &UTM_SE};
    const char* mapNames[] = {"UTM_NW", "UTM_NE", "UTM_SW", "UTM_SE"};
    // All four maps sit at the same spot; InitControls and ShowQuarter keep exactly one of them
    // visible.
    for (int i = 0; i < 4; ++i) {
        auto* m = new MapImage(client);
        m->setObjectName(mapNames[i]);
        m->setImage(maps[i]);
        m->move(10, 0);
        m->setCursor(Qt::CrossCursor);
        m->setToolTip(MapHint);
        // Each map reports its own pointer as sender, so the mouse handlers know which quarter's
        // pixel grid the coordinates belong to.
        connect(m, &MapImage::mouseDown, this, &TMainForm::UTM_MapMouseDown);
        connect(m, &MapImage::mouseMove, this, &TMainForm::UTM_MapMouseMove);
        connect(m, &MapImage::mouseUp, this, &TMainForm::UTM_MapMouseUp);
        *mapControls[i] = m;
    }

    // A fixed 14-pixel-high caption label; the width defaults to 180.
    auto caption = [client](const char* name, const char* text, int x, int y, int w = 180) {
        auto* l = new QLabel(text, client);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 14);
        return l;
    };
    auto edit = [client](const char* name, const char* hint, int x, int y, int w) {
        auto* e = new EditField(client);
        e->setObjectName(name);
        e->setToolTip(hint);
        e->setGeometry(x, y, w, 22);
        return e;
    };
    // Placed directly right of its field, 16 pixels wide and as tall as the field, taking over the
    // field's hint. The UpDown is given the field, the range lo..hi and the wrap flag.
    auto upDown = [client](const char* name, EditField* field, int lo, int hi, bool wrap) {
        auto* u = new UpDown(field, lo, hi, wrap, client);
        u->setObjectName(name);
        u->setToolTip(field->toolTip());
        const QRect r = field->geometry();
        u->setGeometry(r.right() + 1, r.top(), 16, r.height());
        return u;
    };
    auto value = [client](const char* name, int x, int y, int w, int h) {
        auto* l = new QLabel(client);
        l->setObjectName(name);
        l->setGeometry(x, y, w, h);
        return l;
    };

    // Column 1: longitude, latitude, world quarter.
    caption("LonLabel", "Longitude (Deg|Min)", 10, 244);
    LonEdit = edit("LonEdit", "Type longitude degrees", 10, 258, 36);
    // Whole degrees 0..179 for longitude and 0..89 for latitude, and minutes 0..59. All four are
    // built with wrap set; the side comes from the world quarter, not from a sign.
    LonUpDown = upDown("LonUpDown", LonEdit, 0, 179, true);
    LonEditMinutes = edit("LonEditMinutes", "Type longitude minutes", 64, 258, 52);
    LonUpDownMinutes = upDown("LonUpDownMinutes", LonEditMinutes, 0, 59, true);
    LonDecimal = value("LonDecimal", 134, 258, 76, 22);
    caption("LatLabel", "Latitude (Deg|Min)", 10, 292);
    LatEdit = edit("LatEdit", "Type latitude degrees", 10, 306, 36);
    LatUpDown = upDown("LatUpDown", LatEdit, 0, 89, true);
    LatEditMinutes = edit("LatEditMinutes", "Type latitude minutes", 64, 306, 52);
    LatUpDownMinutes = upDown("LatUpDownMinutes", LatEditMinutes, 0, 59, true);
    LatDecimal = value("LatDecimal", 134, 306, 76, 22);
    // "179.99999° W" in the room between the minutes and the grid column.
    for (QLabel* l : {LonDecimal, LatDecimal}) {
        QFont small = l->font();
        small.setPixelSize(10);
        l->setFont(small);
    }
    caption("ContinentLabel", "Continents", 10, 340);
    ContinentSwitch = new QComboBox(client);
    ContinentSwitch->setObjectName("ContinentSwitch");
    ContinentSwitch->setToolTip("Select world quarters");
    ContinentSwitch->setGeometry(10, 354, 150, 24);

    // Column 2: easting, northing, datum.
    caption("XLabel", "UTM Easting (km|m)", 210, 244, 170);
    XEdit = edit("XEdit", "Type UTM km easting", 210, 258, 44);
    // Kilometres of easting 100..800 and of northing 0..10000 without wrap; the metre up-downs
    // 0..999 with wrap.
    XUpDown = upDown("XUpDown", XEdit, 100, 800, false);
    XEditMeters = edit("XEditMeters", "Type UTM m easting", 274, 258, 50);
    XUpDownMeters = upDown("XUpDownMeters", XEditMeters, 0, 999, true);
    caption("YLabel", "UTM Northing (km|m)", 210, 292, 170);
    YEdit = edit("YEdit", "Type UTM km northing", 210, 306, 44);
    YUpDown = upDown("YUpDown", YEdit, 0, 10000, false);
    YEditMeters = edit("YEditMeters", "Type UTM m northing", 274, 306, 50);
    YUpDownMeters = upDown("YUpDownMeters", YEditMeters, 0, 999, true);
    caption("DatumLabel", "Datum", 210, 340, 170);
    DatumSwitch = new QComboBox(client);
    DatumSwitch->setObjectName("DatumSwitch");
    DatumSwitch->setToolTip("Select map's datum");
    DatumSwitch->setGeometry(210, 354, 170, 24);

    // Column 3: zone, date, elevation. The elevation field holds metres, so its caption and
    // hint say metres.
    caption("ZoneLabel", "UTM Zone", 388, 244, 80);
    ZoneEdit = edit("ZoneEdit", "Type UTM zone", 388, 258, 44);
    // The zone runs from -60 to 60, since the sign of a zone encodes the hemisphere.
    ZoneUpDown = upDown("ZoneUpDown", ZoneEdit, -60, 60, false);
    caption("DateLabel", "Date (decimal)", 388, 292, 84);
    DateEdit = edit("DateEdit", "Type decimal date", 388, 306, 56);
    // The date limits are the first and last model dates, truncated to whole years.
    DateUpDown = upDown("DateUpDown", DateEdit, static_cast<int>(kFirstModelDate),
                        static_cast<int>(kLastModelDate), false);
    caption("ElevLabel", "Elevation (m)", 388, 340, 80);
    ElevEdit = edit("ElevEdit", "Type elevation in m", 388, 354, 56);
    ElevUpDown = upDown("ElevUpDown", ElevEdit, -1000, 5000, false);

    // Column 4: compass and results.
    caption("CompassLabel", "Bearing", 470, 244, 80);
    // The compass is a 70 x 70 white image that DrawCompass repaints on every declination update,
    // centred on (35, 35).
    Compass = new MapImage(client);
    Compass->setObjectName("Compass");
    QImage blank(70, 70, QImage::Format_RGB32);
    blank.fill(Qt::white);
    Compass->setImage(blank);
    Compass->move(472, 258);
    caption("DecLabel", "Declination", 470, 330, 85);
    DecValue = value("DecValue", 470, 344, 85, 14);
    caption("ConLabel", "UTM Grid", 470, 358, 85);
    ConValue = value("ConValue", 470, 372, 85, 14);

    // Row below: what a team with a compass and a UTM map needs besides the declination.
    GridMagValue = value("GridMagValue", 10, 392, 250, 16);
    DecChangeValue = value("DecChangeValue", 270, 392, 285, 16);
    DecUncValue = value("DecUncValue", 10, 412, 250, 16);
    MgrsValue = value("MgrsValue", 270, 412, 285, 16);
    // The MGRS reference can be selected with the mouse so that it can be copied.
    MgrsValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CautionValue = value("CautionValue", 10, 432, 545, 16);
    CautionValue->setStyleSheet("color: #b00000");
    // The window keeps the size of its controls (and of the menu the frame adds).
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The lambda passes on which of the two fields changed. GetEditValue needs that to tell
    // whether the typed number is degrees or minutes, km or metres.
    for (EditField* f : {LonEdit, LonEditMinutes})
        connect(f, &EditField::change, this, [this, f] { LonEditChange(f); });
    for (EditField* f : {LatEdit, LatEditMinutes})
        connect(f, &EditField::change, this, [this, f] { LatEditChange(f); });
    for (EditField* f : {XEdit, XEditMeters})
        connect(f, &EditField::change, this, [this, f] { XEditChange(f); });
    for (EditField* f : {YEdit, YEditMeters})
        connect(f, &EditField::change, this, [this, f] { YEditChange(f); });
    connect(ZoneEdit, &EditField::change, this, &TMainForm::ZoneEditChange);
    connect(DateEdit, &EditField::change, this, &TMainForm::DateEditChange);
    connect(ElevEdit, &EditField::change, this, &TMainForm::ElevEditChange);
    // `activated` is the user's choice only: a selection made by the program raises nothing.
    connect(DatumSwitch, &QComboBox::activated, this, &TMainForm::DatumSwitchChange);
    connect(ContinentSwitch, &QComboBox::activated, this, &TMainForm::ContinentSwitchChange);
    connect(LonUpDown, &UpDown::changing, this, &TMainForm::LonUpDownChanging);
    connect(LonUpDownMinutes, &UpDown::changing, this, &TMainForm::LonUpDownMinutesChanging);
    connect(LatUpDown, &UpDown::changing, this, &TMainForm::LatUpDownChanging);
    connect(LatUpDownMinutes, &UpDown::changing, this, &TMainForm::LatUpDownMinutesChanging);
    connect(XUpDown, &UpDown::changing, this, &TMainForm::XUpDownChanging);
    connect(XUpDownMeters, &UpDown::changing, this, &TMainForm::XUpDownMetersChanging);
    connect(YUpDown, &UpDown::changing, this, &TMainForm::YUpDownChanging);
    connect(YUpDownMeters, &UpDown::changing, this, &TMainForm::YUpDownMetersChanging);
    connect(ZoneUpDown, &UpDown::changing, this, &TMainForm::ZoneUpDownChanging);
    connect(DateUpDown, &UpDown::changing, this, &TMainForm::DateUpDownChanging);
    connect(ElevUpDown, &UpDown::changing, this, &TMainForm::ElevUpDownChanging);
}

// Fills the datum and continent lists from the current Datum, North and East. It shows the NW map
// first, clears the pixels saved under the marker, and then writes every field and result from the
// current state through ShowValue.
void TMainForm::InitControls() {
    for (const kestrin::Datum& d : kDatums)
        DatumSwitch->addItem(d.name);
    DatumSwitch->setCurrentIndex(Datum);
    for (const char* item : ContinentItems)
        ContinentSwitch->addItem(item);
    ContinentSwitch->setCurrentIndex(2 * North + East);

    UTM_NW->show();
    UTM_SW->hide();
    UTM_NE->hide();
    UTM_SE->hide();
    SavedPixels.fill(0);

    for (QWidget* c : {static_cast<QWidget*>(DateEdit), static_cast<QWidget*>(LonEdit),
                       static_cast<QWidget*>(LatEdit), static_cast<QWidget*>(XEdit),
                       static_cast<QWidget*>(YEdit), static_cast<QWidget*>(ZoneEdit),
                       static_cast<QWidget*>(ElevEdit), static_cast<QWidget*>(DecValue),
                       static_cast<QWidget*>(ConValue)})
        ShowValue(c);
}

// All program messages carry the same caption.
void TMainForm::message(const char* text) {
    mSink->message(MessageCaption, text);
}

// True when no field's next change notification is marked to be ignored.
bool TMainForm::NoSkipFlagSet() const {
    return !(SkipLon || SkipLat || SkipEasting || SkipNorthing || SkipZone || SkipDate ||
             SkipElevation || SkipDatum);
}

// Returns the field's value in the model's unit. Longitude and latitude come back in radians,
// negated for West or South. Example: LonEdit "12", LonEditMinutes "30" and East 0 give (12 + 30 /
// 60) x pi / 180 negated, -0.2182. Easting and northing come back in metres (XEdit "500",
// XEditMeters "250" give 500250), elevation in km, and date and zone unchanged.
double TMainForm::GetEditValue(EditField* field) {
    // The text is read whole; fields hold at most EditField::MaxTextLength (63) characters, so
    // it always fits the 64-character working buffer, and longer texts would be cut there.
    const int caret = field->cursorPosition();
    // Reading the text moves the caret, so the caret is put back.
    QString text = field->text().left(EditField::MaxTextLength);
    field->setCursorPosition(caret);

    const bool unsignedWhole =
        field == LonEdit || field == LatEdit || field == XEdit || field == YEdit;
    // Degree and kilometre fields take unsigned whole numbers only. The last character is dropped
    // for a dot; for a minus, every minus sign is removed.
    if (unsignedWhole && (text.contains(u'.') || text.contains(u'-'))) {
        if (text.contains(u'.')) {
            text.chop(1);
            message(DecimalMessage);
        } else {
            // Every minus sign goes: with one left the field would hold a negative value whose
            // sign contradicts the world quarter.
            text.remove(u'-');
            message(NegativeMessage);
        }
        // The rewritten text's change notification is marked to be ignored, while this call goes
        // on with the corrected text.
        if (field == LonEdit)
            SkipLon = true;
        else if (field == LatEdit)
            SkipLat = true;
        else if (field == XEdit)
            SkipEasting = true;
        else
            SkipNorthing = true;
        field->writeText(text);
    }

    double v = leadingNumber(text);
    // The negated range test also turns NaN into 0.
    if (!(v >= -100000.0 && v <= 100000.0)) // also catches infinities
        v = 0.0;

    // The partner field is read without checks or clamping; its caret goes to the start.
    auto partner = [](EditField* other) {
        const double n = leadingNumber(other->text());
        other->setCursorPosition(0);
        return n;
    };
    if (field == LonEdit || field == LonEditMinutes || field == LatEdit ||
        field == LatEditMinutes) {
        const bool lon = field == LonEdit || field == LonEditMinutes;
        const bool degrees = field == LonEdit || field == LatEdit;
        EditField* other =
            lon ? (degrees ? LonEditMinutes : LonEdit) : (degrees ? LatEditMinutes : LatEdit);
        const double n = partner(other);
        // The typed field and its partner are combined as degrees plus minutes / 60 whichever of
        // the two was edited.
        double r = degrees ? (v + n / 60) * DegToRad : (n + v / 60) * DegToRad;
        // East 0 means west and North 0 means south, so the angle becomes negative.
        if ((lon ? East : North) == 0)
            r = -r;
        return r;
    }
    if (field == XEdit)
        return v * 1000 + partner(XEditMeters);
    if (field == XEditMeters)
        return 1000 * partner(XEdit) + v;
    if (field == YEdit)
        return v * 1000 + partner(YEditMeters);
    if (field == YEditMeters)
        return 1000 * partner(YEdit) + v;
    // The field holds metres: 1500 gives 1.5 km.
    if (field == ElevEdit)
        return v * 0.001;
    return v; // DateEdit, ZoneEdit
}

// Writes one control from the form's current state: Longitude, Latitude, Easting, Northing,
// DecimalDate, Zone, Elevation and the model results.
void TMainForm::ShowValue(QWidget* control) {
    const double lon = std::fabs(Longitude) * RadToDeg;
    const double lat = std::fabs(Latitude) * RadToDeg;
    // Example: a Longitude of -90.5° shows "  90" and " 30.000"; the side is left to the world
    // quarter.
    if (control == LonEdit || control == LatEdit) {
        const bool isLon = control == LonEdit;
        const double deg = isLon ? lon : lat;
        const double whole = std::trunc(deg);
        ShowDecimalDegrees();
        (isLon ? LonEditMinutes : LatEditMinutes)->writeText(format("%6.3f", (deg - whole) * 60));
        (isLon ? SkipLon : SkipLat) = true;
        (isLon ? LonEdit : LatEdit)->writeText(format("%4d", truncToInt(whole)));
    } else if (control == XEdit || control == YEdit) {
        // Example: an Easting of 500250.7 m shows "500" and " 250", with the metres truncated.
        const bool isX = control == XEdit;
        const std::int32_t metres = truncToInt(isX ? Easting : Northing);
        (isX ? XEditMeters : YEditMeters)->writeText(format("%4d", metres % 1000));
        (isX ? SkipEasting : SkipNorthing) = true;
        (isX ? XEdit : YEdit)->writeText(format("%4d", metres / 1000));
    } else if (control == DateEdit) {
        // Two decimals. A date from the up-down or the model shows, for example, "2025.50".
        DateEdit->writeText(format("%7.2f", static_cast<double>(DecimalDate)));
    } else if (control == ZoneEdit) {
        ZoneEdit->writeText(format("%4d", Zone));
    } else if (control == ElevEdit) {
        // Elevation is held in km and shown in metres.
        ElevEdit->writeText(format("%8.2f", Elevation * 1000));
    } else if (control == DecValue) {
        // Without a computed model the declination stays blank and the compass draws no red ray.
        if (ModelComputed)
            DecValue->setText(sided(Magnet->declination * RadToDeg, 2, "E", "W"));
        else
            DecValue->clear();
        DrawCompass();
        ShowBearingValues();
    } else if (control == ConValue) {
        ConValue->setText(sided(Model.Convergence() * RadToDeg, 2, "E", "W"));
        ShowBearingValues();
    }
}

// Fills the row under the results: the grid-magnetic correction, the annual change, the
// uncertainty and the caution. When the angle is NaN, all four are cleared.
void TMainForm::ShowBearingValues() {
    const double gma = GridMagneticAngle();
    if (std::isnan(gma)) {
        GridMagValue->clear();
        DecChangeValue->clear();
        DecUncValue->clear();
        CautionValue->clear();
        return;
    }
    // "%.2f" of the magnitude; a value that rounds to 0.00 reads "add".
    const double shown = std::fabs(gma * RadToDeg);
    // Example: an angle of -0.003° shows "add 0.00°", never "subtract 0.00°".
    const bool subtract = gma < 0 && shown >= 0.005;
    GridMagValue->setText(
        QString::asprintf("Magnetic to grid: %s %.2f°", subtract ? "subtract" : "add", shown));
    const double change = Model.DeclinationChange();
    if (std::isnan(change))
        DecChangeValue->clear();
    else
        DecChangeValue->setText("Annual change: " + sided(change * RadToDeg, 3, "E", "W") +
                                " per year");
    // WMM2025's published uncertainty; near the magnetic poles the warning stands in its place.
    const double uncertainty = Model.DeclinationUncertaintyDeg();
    // Where the model gives no uncertainty, a WMM2025 model at Warning level says the compass is
    // unusable; otherwise the line stays empty.
    if (!std::isnan(uncertainty))
        DecUncValue->setText(QString::asprintf("Declination: ± %.2f°", uncertainty));
    else if (familyOf(*Magnet) == ModelFamily::Wmm2025 &&
             Model.Caution() == CompassCaution::Warning)
        DecUncValue->setText("Declination: compass unusable here");
    else
        DecUncValue->clear();
    // Any caution level other than Warning or Caution leaves the line empty.
    switch (Model.Caution()) {
    case CompassCaution::Warning:
        CautionValue->setText("Warning: horizontal field below 2000 nT, near a magnetic pole: "
                              "the compass is unusable here");
        break;
    case CompassCaution::Caution:
        CautionValue->setText("Caution: horizontal field below 6000 nT: the compass is "
                              "unreliable here");
        break;
    default:
        CautionValue->clear();
    }
}

// Used when a date or elevation is rejected, so that no result from the old input stays on screen.
void TMainForm::ClearResults() {
    DecValue->clear();
    ConValue->clear();
    GridMagValue->clear();
    DecChangeValue->clear();
    DecUncValue->clear();
    CautionValue->clear();
}

void TMainForm::ShowDecimalDegrees() {
    LonDecimal->setText(sided(Longitude * RadToDeg, 5, "E", "W"));
    LatDecimal->setText(sided(Latitude * RadToDeg, 5, "N", "S"));
}

// An empty reference, for example after the grid was cleared, blanks the line. When Datum is not
// kFallbackDatum the label states that the reference is on WGS 84.
void TMainForm::ShowMgrs() {
    const std::string reference = Model.MgrsReference();
    if (reference.empty())
        MgrsValue->clear();
    else
        MgrsValue->setText((Datum == kFallbackDatum ? "MGRS: " : "MGRS (WGS 84): ") +
                           QString::fromStdString(reference));
}

// The results are redrawn only when the model reports that the set changed.
void TMainForm::SetModelSet(ModelSet set) {
    if (Model.SetModelSet(set))
        ShowResults();
}

// Both skip flags are set first, so that the program's writes to the grid fields, filled or empty,
// trigger no recomputation. Hiding the grid also clears it in the model and blanks the MGRS line.
void TMainForm::ShowGrid(bool show) {
    SkipEasting = true;
    SkipNorthing = true;
    if (show) {
        ShowDecimalDegrees();
        ShowValue(XEdit);
        ShowValue(YEdit);
        ShowMgrs();
    } else {
        Model.ClearGrid();
        MgrsValue->clear();
        XEdit->writeText(QString());
        YEdit->writeText(QString());
    }
}

// Hiding also blanks the zone, under its own skip flag, since a zone without a position means
// nothing.
void TMainForm::ShowGeographic(bool show) {
    SkipLon = true;
    SkipLat = true;
    if (show) {
        ShowValue(LonEdit);
        ShowValue(LatEdit);
        ShowMgrs();
    } else {
        SkipZone = true;
        Model.ClearGeographic();
        MgrsValue->clear();
        LonEdit->writeText(QString());
        LatEdit->writeText(QString());
        ZoneEdit->writeText(QString());
    }
}

void TMainForm::ShowResults() {
    ShowValue(DecValue);
    ShowValue(ConValue);
}

void TMainForm::ShowZone() {
    SkipZone = true;
    ShowValue(ZoneEdit);
}

// placeMarker is false while dragging on a map, where the mouse handlers place the marker
// themselves.
void TMainForm::GeographicUpdate(bool placeMarker) {
    if (Model.GeographicUpdate()) // G1, G2, G4 in the model
        ShowZone();
    ShowGrid(true);                      // G3
    ShowResults();                       // G5
    if (placeMarker && !MarkerSuspended) // G6
        PlaceMarker();
}

// A longitude the model rejects blanks the grid. An accepted one refreshes the zone (only when it
// changed), the grid, the results and, unless a drag is in progress, the marker.
void TMainForm::LonEditChange(EditField* sender) {
    if (!SkipLon) {
        bool zoneChanged = false;
        if (!Model.SetLongitude(GetEditValue(sender), zoneChanged)) {
            ShowGrid(false);
        } else {
            if (zoneChanged)
                ShowZone();
            ShowGrid(true);
            ShowResults();
            if (!MarkerSuspended)
                PlaceMarker();
        }
    }
    // Cleared whether or not this call was skipped, so one set flag skips exactly one
    // notification.
    SkipLon = false;
}

void TMainForm::LatEditChange(EditField* sender) {
    if (!SkipLat) {
        bool zoneChanged = false;
        if (!Model.SetLatitude(GetEditValue(sender), zoneChanged)) {
            ShowGrid(false);
        } else {
            if (zoneChanged)
                ShowZone();
            ShowGrid(true);
            ShowResults();
            if (!MarkerSuspended)
                PlaceMarker();
        }
    }
    SkipLat = false;
}

// EastingStepped tells the model whether the change came from the km up-down. SkipZone is set
// before the zone field is written in any outcome, and the zone handler clears it after the next
// notification.
void TMainForm::XEditChange(EditField* sender) {
    if (!SkipEasting) {
        const double easting = GetEditValue(sender);
        SkipZone = true;
        switch (Model.SetEasting(easting, EastingStepped)) {
        case CalculatorModel::EastingOutcome::NextZone:
            ShowGrid(true);
            ShowGeographic(true);
            ShowValue(ZoneEdit);
            ShowResults();
            if (!MarkerSuspended)
                PlaceMarker();
            break;
        // The easting lies outside the zone, so longitude, latitude, zone and MGRS are blanked.
        // The skip flags keep those writes from recomputing.
        case CalculatorModel::EastingOutcome::LeftZone:
            SkipLon = true;
            SkipLat = true;
            LonEdit->writeText(QString());
            LatEdit->writeText(QString());
            ZoneEdit->writeText(QString());
            MgrsValue->clear();
            break;
        case CalculatorModel::EastingOutcome::InZone:
            ShowGeographic(true);
            ShowValue(ZoneEdit);
            ShowResults();
            if (!MarkerSuspended)
                PlaceMarker();
            break;
        }
    }
    SkipEasting = false;
    // The stepped flag applies to this one change only.
    EastingStepped = false;
}

void TMainForm::YEditChange(EditField* sender) {
    if (!SkipNorthing) {
        // The zone and grid are rewritten only when the model reports that the northing changed
        // the zone.
        if (Model.SetNorthing(GetEditValue(sender))) {
            ShowZone();
            ShowGrid(true);
        }
        ShowGeographic(true);
        ShowResults();
        if (!MarkerSuspended)
            PlaceMarker();
    }
    SkipNorthing = false;
}

// The zone is read as a whole number. steppedOverZero rewrites the field with the model's zone. An
// out-of-range zone blanks the geographic fields; a zone on another hemisphere or side also
// switches the continent list and the map.
void TMainForm::ZoneEditChange() {
    if (!SkipZone) {
        const CalculatorModel::ZoneOutcome outcome =
            Model.SetZone(truncToInt(GetEditValue(ZoneEdit)));
        if (outcome.steppedOverZero)
            ShowZone();
        if (outcome.outOfRange) {
            ShowGeographic(false);
        } else {
            if (outcome.quarterChanged) {
                ContinentSwitch->setCurrentIndex(2 * North + East);
                ShowQuarter();
            }
            ShowGeographic(true);
            ShowGrid(true);
            ShowResults();
            if (!MarkerSuspended)
                PlaceMarker();
        }
    }
    SkipZone = false;
}

void TMainForm::DateEditChange() {
    if (!SkipDate) {
        // The date is narrowed to float, the type DecimalDate is held in.
        if (Model.SetDate(static_cast<float>(GetEditValue(DateEdit))))
            ShowResults();
        else
            ClearResults();
    }
    SkipDate = false;
}

void TMainForm::ElevEditChange() {
    if (!SkipElevation) {
        if (Model.SetElevation(GetEditValue(ElevEdit)))
            ShowResults();
        else
            ClearResults();
    }
    SkipElevation = false;
}

void TMainForm::DatumSwitchChange() {
    if (!SkipDatum) {
        // Takes the list index as the datum; positions and grid are then shown in the new datum.
        Model.SetDatum(DatumSwitch->currentIndex());
        ShowGeographic(true);
        ShowGrid(true);
    }
    SkipDatum = false;
}

void TMainForm::ContinentSwitchChange() {
    // Writes of the zone field during this handler must not run ZoneEditChange.
    SkipZone = true;
    // The zone field and geographic fields are rewritten only when the model reports that the
    // change moved the position.
    if (Model.SetQuarter(ContinentSwitch->currentIndex())) {
        ShowValue(ZoneEdit);
        ShowGeographic(true);
    }
    ShowGrid(true);
    ShowResults();
    ShowQuarter();
    if (!MarkerSuspended)
        PlaceMarker();
    // When the position stayed in its zone (longitude 0, or the quarter chosen again) no zone
    // write consumed the flag; left set it would swallow the user's next zone entry.
    SkipZone = false;
}

// Up-down positions. The small offset keeps a value such as 0.3 km x 1000 = 299.99999... on its
// intended whole number; it points away from zero so that negative values are treated alike.
static std::int32_t wholePart(double v) {
    return truncToInt(v + std::copysign(0.00001, v));
}

// The up-downs take their position from the field's current text through GetEditValue, which may
// rewrite invalid text first. The sign is dropped, because the quarter carries the side.
void TMainForm::LonUpDownChanging() {
    const double d = std::fabs(GetEditValue(LonEdit) * RadToDeg);
    LonUpDown->setPosition(wholePart(d));
}

void TMainForm::LonUpDownMinutesChanging() {
    const double d = std::fabs(GetEditValue(LonEdit) * RadToDeg);
    // Example: 12.5° gives minute position (12.5 - 12) x 60 = 30.
    LonUpDownMinutes->setPosition(wholePart((d - std::trunc(d)) * 60));
}

void TMainForm::LatUpDownChanging() {
    const double d = std::fabs(GetEditValue(LatEdit) * RadToDeg);
    LatUpDown->setPosition(wholePart(d));
}

void TMainForm::LatUpDownMinutesChanging() {
    const double d = std::fabs(GetEditValue(LatEdit) * RadToDeg);
    LatUpDownMinutes->setPosition(wholePart((d - std::trunc(d)) * 60));
}

void TMainForm::XUpDownChanging() {
    XUpDown->setPosition(truncToInt(GetEditValue(XEdit) * 0.001));
    // Marks the next easting change as coming from this up-down.
    EastingStepped = true;
}

void TMainForm::XUpDownMetersChanging() {
    // GetEditValue(XEdit) includes the metres, so 500250 gives position 250.
    XUpDownMeters->setPosition(truncToInt(GetEditValue(XEdit)) % 1000);
}

void TMainForm::YUpDownChanging() {
    YUpDown->setPosition(truncToInt(GetEditValue(YEdit) * 0.001));
}

void TMainForm::YUpDownMetersChanging() {
    YUpDownMeters->setPosition(truncToInt(GetEditValue(YEdit)) % 1000);
}

void TMainForm::ZoneUpDownChanging() {
    ZoneUpDown->setPosition(truncToInt(GetEditValue(ZoneEdit)));
}

void TMainForm::DateUpDownChanging() {
    // The date up-down steps in whole years: 2025.5 gives position 2025.
    DateUpDown->setPosition(truncToInt(GetEditValue(DateEdit)));
}

void TMainForm::ElevUpDownChanging() {
    ElevUpDown->setPosition(wholePart(GetEditValue(ElevEdit) * 1000));
}

// Repaints the compass image in place: circle, letters, then rays from the centre (35, 35). Angles
// are clockwise from up, so a ray ends at (35 + L sin a, 35 - L cos a). Example: a = 0.1 rad, L =
// 30 gives a = 2, b = 29, so the end is (37, 6).
void TMainForm::DrawCompass() {
    QImage& image = Compass->image();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.fillRect(image.rect(), Qt::white);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    // The circle's bounding box runs from (2, 2) to (68, 68), right and bottom edges excluded.
    p.drawEllipse(QRect(2, 2, 66, 66));
    QFont font = Compass->font();
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    const struct {
        int x, y;
        const char* letter;
    } letters[] = {{30, 4, "N"}, {30, 50, "S"}, {6, 27, "W"}, {55, 27, "E"}};
    for (const auto& l : letters)
        p.drawText(QRect(l.x, l.y, 16, 16), Qt::AlignLeft | Qt::AlignTop, l.letter);
    // The three norths as a topographic map's margin shows them: true north straight up (black,
    // thin), grid north turned by the convergence (blue), magnetic north by the declination
    // (red, on top).
    const auto ray = [&p](double angle, int length, const QColor& colour, int width) {
        const int a = truncToInt(length * std::sin(angle));
        const int b = truncToInt(length * std::cos(angle));
        p.setPen(QPen(colour, width));
        p.drawLine(35, 35, 35 + a, 35 - b);
    };
    ray(0.0, 22, Qt::black, 1);
    {
        // A convergence that is not finite, for example while the grid is cleared, draws no blue
        // ray.
        const double c = Model.Convergence();
        if (std::isfinite(c))
            ray(c, 26, Qt::blue, 1);
    }
    if (ModelComputed)
        ray(Magnet->declination, 30, Qt::red, 2);
    // The painter is ended before the widget is asked to repaint the changed image.
    p.end();
    Compass->update();
}

// Returns the last visible map in the given order, or null when all are hidden. Callers pass
// different orders, which matters only if more than one map is visible.
MapImage* TMainForm::VisibleMap(std::initializer_list<MapImage*> order) const {
    MapImage* visible = nullptr;
    for (MapImage* m : order)
        if (!m->isHidden())
            visible = m;
    return visible;
}

// Writes back the 5 x 5 block saved by DrawMarker at the marker's last corner. A null map does
// nothing.
void TMainForm::RestoreMarkerPixels(MapImage* image) {
    if (!image)
        return;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            image->setPixel(MarkerLeft + col, MarkerTop + row, SavedPixels[5 * row + col]);
}

// Three pixels per degree. On western maps x = 3 lon + 540, so -180° is 0 and 0° is 540; on
// eastern maps x = 3 lon. On northern maps y = 240 - 3 lat; on southern maps y = -3 lat. Example:
// longitude -90 and latitude 45 on the NW map give (270, 105).
void TMainForm::PlaceMarker() {
    MapImage* image = VisibleMap({UTM_NW, UTM_NE, UTM_SW, UTM_SE});
    if (!image)
        return;
    const double lon = Longitude * RadToDeg;
    const double lat = Latitude * RadToDeg;
    const bool west = image == UTM_NW || image == UTM_SW;
    const bool north = image == UTM_NW || image == UTM_NE;
    const int x = truncToInt(west ? 3 * lon + 540 : 3 * lon);
    const int y = truncToInt(north ? 240 - 3 * lat : -3 * lat);
    // The old marker is removed first; otherwise the pixels saved next would contain the old
    // marker.
    if (MarkerShown)
        RestoreMarkerPixels(image);
    MarkerShown = true;
    DrawMarker(image, x, y);
}

// Saves the 5 x 5 pixels centred on (x, y) and then paints MarkerPattern there; MarkerLeft to
// MarkerBottom record the block for the next restore.
void TMainForm::DrawMarker(MapImage* image, int x, int y) {
    // Positions far off the image (a longitude or latitude beyond the quarter) are held near
    // it, so that the marker's corners stay within integer range; the marker is clipped anyway.
    x = std::clamp(x, -1000, 2000);
    y = std::clamp(y, -1000, 2000);
    MarkerLeft = x - 2;
    MarkerTop = y - 2;
    MarkerRight = x + 2;
    MarkerBottom = y + 2;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            const int px = MarkerLeft + col, py = MarkerTop + row;
            SavedPixels[5 * row + col] = image->pixel(px, py); // 0 outside the image
            image->setPixel(px, py, MarkerPattern[5 * row + col]);
        }
    }
}

// Restores the pixels under the marker on the map that is being hidden. MarkerShown is then
// cleared so that the next PlaceMarker does not restore stale pixels onto the newly shown map.
void TMainForm::ShowQuarter() {
    if (MarkerShown)
        RestoreMarkerPixels(VisibleMap({UTM_NW, UTM_SW, UTM_NE, UTM_SE}));
    MapImage* show = North ? (East ? UTM_NE : UTM_NW) : (East ? UTM_SE : UTM_SW);
    for (MapImage* m : {UTM_NW, UTM_NE, UTM_SW, UTM_SE})
        m->setVisible(m == show);
    MarkerShown = false;
}

void TMainForm::PixelToPosition(MapImage* image, int x, int y) {
    // The map's quarter gives the hemisphere flags for the model's reverse of PlaceMarker's pixel
    // mapping.
    Model.PositionAtPixel(image == UTM_NW || image == UTM_SW, image == UTM_NW || image == UTM_NE, x,
                          y);
}

// A press removes the marker, clears the hints and sets MarkerSuspended. Mouse moves act only
// while this is set, and edit handlers leave the marker alone during the drag.
void TMainForm::UTM_MapMouseDown(MapImage* sender, int, int) {
    if (MarkerShown) {
        RestoreMarkerPixels(sender);
        MarkerShown = false;
    }
    for (MapImage* m : {UTM_NW, UTM_NE, UTM_SW, UTM_SE})
        m->setToolTip(QString());
    MarkerSuspended = true;
}

void TMainForm::UTM_MapMouseMove(MapImage* sender, int x, int y) {
    if (!MarkerSuspended)
        return;
    PixelToPosition(sender, x, y);
    ShowGeographic(true);
    GeographicUpdate(false);
}

// The marker is drawn at the release pixel itself; GeographicUpdate is then told not to place it
// again from the computed position.
void TMainForm::UTM_MapMouseUp(MapImage* sender, int x, int y) {
    MarkerShown = true;
    DrawMarker(sender, x, y);
    PixelToPosition(sender, x, y);
    ShowGeographic(true);
    GeographicUpdate(false);
    MarkerSuspended = false;
}

// Runs at the first activation and on return from another form of the program. It applies the
// start position source (when set) first, so that everything below shows that position.
void TMainForm::FormActivate() {
    if (StartPositionSource)
        StartPositionSource(*this);
    ShowValue(DateEdit);
    ShowValue(ElevEdit);
    ShowGeographic(true);
    if (Model.Activate()) {
        // The skip flag is held only across the program's own datum selection.
        SkipDatum = true;
        DatumSwitch->setCurrentIndex(Datum);
        ShowZone();
        SkipDatum = false;
    }
    ShowGrid(true);
    ContinentSwitch->setCurrentIndex(2 * North + East);
    ShowQuarter();
    ShowResults();
    MarkerSuspended = false;
    PlaceMarker();
    // Keyboard focus starts on the date up-down.
    DateUpDown->setFocus();
}

// Forms of the program are its dialogs other than message boxes and file dialogs.
static bool isOtherForm(QObject* object, const QObject* self) {
    // Message boxes and file dialogs do not count, nor does this window itself.
    auto* dialog = qobject_cast<QDialog*>(object);
    return dialog && dialog != self && dialog->isWindow() && !qobject_cast<QMessageBox*>(dialog) &&
           !qobject_cast<QFileDialog*>(dialog);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Showing, activating or hiding another form marks that the next activation of this window
    // must run FormActivate.
    if ((type == QEvent::Show || type == QEvent::WindowActivate || type == QEvent::Hide) &&
        isOtherForm(watched, this)) {
        mOtherFormWasActive = true;
        if (type == QEvent::Hide) {
            // While a dialog of this window is open the window may count as active all along
            // and see no activation change when it closes; so its closing is taken as the
            // reactivation, once the event loop is back and the window is active.
            QTimer::singleShot(0, this, [this] {
                if (mOtherFormWasActive && isActiveWindow()) {
                    mOtherFormWasActive = false;
                    FormActivate();
                }
            });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Without a window manager (a kiosk display, a bare X server) a shown window is never
    // activated, and the start position would never be taken; so it is taken once the event
    // loop runs after the first showing, unless an activation came first.
    QTimer::singleShot(0, this, [this] {
        // An activation handled in changeEvent sets mActivatedOnce first, so FormActivate runs
        // only once for the first showing.
        if (!mActivatedOnce && isVisible()) {
            mActivatedOnce = true;
            FormActivate();
        }
    });
}

void TMainForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Only the first activation, and the first one after another form was shown, run
        // FormActivate; other activations, for example after a message box, change nothing.
        if (!mActivatedOnce || mOtherFormWasActive) {
            mActivatedOnce = true;
            mOtherFormWasActive = false;
            FormActivate();
        }
    }
    QMainWindow::changeEvent(event);
}

} // namespace kestrin
