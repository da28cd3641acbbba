// The task table of the toolbar keys and TaskDispatcher, which runs it.
#include "frame/taskdispatch.h"

#include <exception>
#include <utility>

namespace fenmap {

namespace {
// Each row pairs a Latin-1 key literal with its entry; taskFor compares the literal against the
// QString key.
struct Row {
    const char* key;
    TaskEntry entry;
};
// clang-format off
const Row kTasks[] = {
    {"addfile",           {TaskAction::AddFile,           kPointerUnchanged}},
    {"ZoomFull",          {TaskAction::ZoomFull,          kPointerZoomFull}},
    {"ZoomIn",            {TaskAction::Press,             kPointerZoomIn}},
    {"ZoomOut",           {TaskAction::Press,             kPointerZoomOut}},
    {"Pan",               {TaskAction::Press,             kPointerPan}},
    {"Identify",          {TaskAction::Press,             kPointerIdentify}},
    // The toolbar has no "Print" button: pressing it ends in the toolbar error.
    {"Print",             {TaskAction::Press,             kPointerUnchanged}},
    {"AddTrail",          {TaskAction::Press,             kPointerPencil, true}},
    {"AddArea",           {TaskAction::Press,             kPointerPencil, true}},
    {"CalcDistance",      {TaskAction::Press,             kPointerPencil, true}},
    {"CalcArea",          {TaskAction::Press,             kPointerPencil, true}},
    {"DefaultTrail",      {TaskAction::Press,             kPointerPencil, true}},
    {"DefaultArea",       {TaskAction::Press,             kPointerPencil, true}},
    {"PointI",            {TaskAction::Press,             kPointerPencil, true}},
    {"AddText",           {TaskAction::Press,             kPointerPencil, true}},
    {"AddArc",            {TaskAction::Press,             kPointerPencil, true}},
    {"AddPoly",           {TaskAction::Press,             kPointerPencil, true}},
    {"ConcentricRings",   {TaskAction::Press,             kPointerCross, true}},
    {"RingsDef",          {TaskAction::Press,             kPointerCross, true}},
    {"AngSector",         {TaskAction::Press,             kPointerCross, true}},
    {"Bearing",           {TaskAction::Press,             kPointerArrowQuestion, true}},
    {"Grid",              {TaskAction::Press,             kPointerArrowQuestion, true}},
    {"SelectItem",        {TaskAction::Press,             kPointerUnchanged}},
    {"ExportImage",       {TaskAction::ExportImage,       kPointerDefault}},
    {"ReadNMEA",          {TaskAction::ReadNMEA,          kPointerDefault}},
    {"PrintMap",          {TaskAction::PrintMap,          kPointerDefault}},
    {"CurrentProjection", {TaskAction::CurrentProjection, kPointerDefault}},
    {"BufferTrial",       {TaskAction::BufferTrial,       kPointerDefault}},
    {"MapRoute",          {TaskAction::MapRoute,          kPointerPencil}},
    {"CreatePreConfig",   {TaskAction::CreatePreConfig,   kPointerUnchanged}},
    {"LoadPreConfig",     {TaskAction::LoadPreConfig,     kPointerUnchanged}},
    {"DataCon",           {TaskAction::DataCon,           kPointerUnchanged}},
};
// clang-format on
} // namespace

// Scans kTasks in table order and returns a copy of the first entry whose key matches exactly and
// case-sensitively, so "zoomin" finds nothing and doTask ignores it.
std::optional<TaskEntry> taskFor(const QString& key) {
    for (const Row& row : kTasks)
        if (key == QLatin1String(row.key))
            return row.entry;
    return std::nullopt;
}

// A key the table lacks gives an empty optional, which reads as false before needsMapSystem is
// touched.
bool needsMapCoordinateSystem(const QString& key) {
    const std::optional<TaskEntry> entry = taskFor(key);
    return entry && entry->needsMapSystem;
}

// Buttons go up first and the selection is cleared second; a handler that throws in clearSelection
// still leaves every button released.
void TaskDispatcher::releaseTools() {
    mToolbar.releaseAll();
    mHandlers.clearSelection();
}

// Releasing first keeps at most one button pressed through this path. For a key no button carries,
// such as "Print", setPressed throws ToolbarError after releaseAll has already run, so the tools
// stay released.
void TaskDispatcher::press(const QString& key) {
    releaseTools();
    mToolbar.setPressed(key, true);
}

// An unknown key returns here with nothing changed. The coordinate system check comes before run,
// so a refused key leaves the pressed button, the selection and the pointer as they were.
void TaskDispatcher::doTask(const QString& key) {
    const std::optional<TaskEntry> entry = taskFor(key);
    if (!entry)
        return;
    if (entry->needsMapSystem && !mHandlers.mapHasCoordinateSystem()) {
        mMessages.showMessage(kNeedsMapSystemMessage, MessageIcon::Information);
        return;
    }
    // ToolbarError derives from std::runtime_error, so a press of "Print" ends in the toolbar
    // message below. Whatever the action did before throwing is not undone, and the pointer step
    // at the end of run is skipped.
    try {
        run(key, *entry);
    } catch (const std::exception&) {
        mMessages.showMessage(QStringLiteral("An error has occured accessing the toolbar."),
                              MessageIcon::Information);
    }
}

// Every case that ends in break falls through to the pointer write below. For example, "AddTrail"
// releases the tools, presses AddTrail, then sets pointer 58.
void TaskDispatcher::run(const QString& key, const TaskEntry& entry) {
    switch (entry.action) {
    case TaskAction::AddFile:
        mHandlers.addFile();
        break;
    // Zooming to full extent leaves the pressed button and the selection alone; pointer 50 is
    // written afterwards.
    case TaskAction::ZoomFull:
        mHandlers.zoomFull();
        break;
    case TaskAction::Press:
        press(key);
        break;
    case TaskAction::ExportImage:
        releaseTools();
        mHandlers.exportImage();
        break;
    case TaskAction::ReadNMEA:
        releaseTools();
        mHandlers.readNmea();
        break;
    case TaskAction::PrintMap:
        releaseTools();
        mHandlers.printMap();
        break;
    case TaskAction::CurrentProjection:
        releaseTools();
        mHandlers.currentProjection();
        break;
    // This case returns instead of breaking. The pointer is set to 0 before the refresh, and the
    // final pointer write is skipped, which would otherwise write the same 0 again after the
    // refresh.
    case TaskAction::BufferTrial:
        releaseTools();
        mHandlers.bufferTrail();
        mHandlers.setMousePointer(kPointerDefault);
        mHandlers.refreshMap();
        return;
    case TaskAction::MapRoute:
        releaseTools();
        mHandlers.mapRoute();
        break;
    // The button is pressed before the handler asks for the template, and the table leaves the
    // pointer unchanged.
    case TaskAction::CreatePreConfig:
        press(key);
        mHandlers.createPreConfig();
        break;
    case TaskAction::LoadPreConfig:
        press(key);
        mHandlers.loadPreConfig();
        break;
    // No release here: the pressed button and the selection survive the data console.
    case TaskAction::DataCon:
        mHandlers.dataCon();
        mHandlers.refreshMap();
        break;
    }
    // The table's pointer is written only after the action has returned normally, and never for
    // kPointerUnchanged.
    if (entry.pointer != kPointerUnchanged)
        mHandlers.setMousePointer(entry.pointer);
}

} // namespace fenmap
