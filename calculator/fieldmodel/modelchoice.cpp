// Choice of the field model by date, and the compass cautions (modelchoice.h).
#include "fieldmodel/modelchoice.h"

namespace kestrin {

ModelFamily modelFamilyFor(float date, ModelSet set) {
    // The negated test sends NaN to None as well as dates outside [1900.0, 2030.0].
    if (!(date >= kFirstModelDate && date <= kLastModelDate))
        return ModelFamily::None;
    // Tested before `set`, so 2025.0 goes to WMM2025 even with Latest.
    if (date >= 2025.0f)
        return ModelFamily::Wmm2025;
    // With Designed, 2005.0 falls through to Designed (magnet2) while 2005.1 goes to IGRF-14.
    if (set == ModelSet::Latest || date > 2005.0f)
        return ModelFamily::Igrf14;
    return ModelFamily::Designed;
}

ModelFamily familyOf(const magnet1& model) {
    // magnet1 and magnet2 both fall through to Designed.
    if (dynamic_cast<const magnet_igrf14*>(&model))
        return ModelFamily::Igrf14;
    if (dynamic_cast<const magnet_wmm2025*>(&model))
        return ModelFamily::Wmm2025;
    return ModelFamily::Designed;
}

std::unique_ptr<magnet1> makeModel(float date, float longitude, float latitude, float elevation,
                                   char* message_buffer, ModelSet set) {
    ModelFamily family = modelFamilyFor(date, set);
    // A date outside every range still gets an object, which fails its own date check and writes
    // the message: WMM2025 above 2030.0; Designed below 1900.0 and for NaN.
    if (family == ModelFamily::None)
        family = date > kLastModelDate ? ModelFamily::Wmm2025 : ModelFamily::Designed;
    switch (family) {
    case ModelFamily::Wmm2025:
        return std::make_unique<magnet_wmm2025>(date, longitude, latitude, elevation,
                                                message_buffer);
    case ModelFamily::Igrf14:
        return std::make_unique<magnet_igrf14>(date, longitude, latitude, elevation,
                                               message_buffer);
    default:
        // NaN compares false here and gets magnet1.
        if (date >= 2000.0f)
            return std::make_unique<magnet2>(date, longitude, latitude, elevation, message_buffer);
        return std::make_unique<magnet1>(date, longitude, latitude, elevation, message_buffer);
    }
}

CompassCaution compassCaution(float horizontalNt) {
    // A NaN intensity is no field to trust either.
    if (!(horizontalNt >= kWarningHorizontalNt))
        return CompassCaution::Warning;
    if (horizontalNt < kCautionHorizontalNt)
        return CompassCaution::Caution;
    return CompassCaution::None;
}

} // namespace kestrin
