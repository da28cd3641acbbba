// Choice of the field model for a date, and the compass cautions.
#pragma once

// Which field model answers for a date, and where its declination cannot guide a compass.
//
// Dates 1900.0 to 2005.0 are answered as the calculator was designed: magnet1 (the five-year
// slots of IGRF-8) below 2000.0, magnet2 (WMM2000) from 2000.0. After 2005.0 and up to 2025.0
// the IGRF-14 slot of the date answers (magnet_igrf14), from 2025.0 to 2030.0 WMM2025
// (magnet_wmm2025). With ModelSet::Latest, IGRF-14 answers for 1900.0 to 2025.0 as well.
// Both ends of every range are included; 2005.0 belongs to WMM2000 and 2025.0 to WMM2025.

#include "fieldmodel/magnet.h"

#include <memory>

namespace kestrin {

// The models a user asked for: as designed, or the latest models for past dates too.
enum class ModelSet { Designed, Latest };

// The families of models; Designed stands for magnet1 and magnet2 together.
enum class ModelFamily { None, Designed, Igrf14, Wmm2025 };

// First and last date any model answers, decimal years.
inline constexpr float kFirstModelDate = 1900.0f;
inline constexpr float kLastModelDate = 2030.0f;

// The family that answers for `date` in `set`; None outside [1900.0, 2030.0] and for NaN.
ModelFamily modelFamilyFor(float date, ModelSet set);

// The family of a model object.
ModelFamily familyOf(const magnet1& model);

// A new model of the family that answers for `date` (for Designed: magnet2 from 2000.0,
// magnet1 below), constructed with the given inputs (units as for magnet1). Outside the dates
// of every model it still returns one, of the nearest family, whose date check fails.
std::unique_ptr<magnet1> makeModel(float date, float longitude, float latitude, float elevation,
                                   char* message_buffer, ModelSet set);

// How far a compass can be trusted for the horizontal intensity of a point: below 6000 nT
// it is unreliable, below 2000 nT unusable (the blackout zones around the magnetic poles that
// the World Magnetic Model's specification defines).
enum class CompassCaution { None, Caution, Warning };
inline constexpr float kCautionHorizontalNt = 6000.0f;
inline constexpr float kWarningHorizontalNt = 2000.0f;
CompassCaution compassCaution(float horizontalNt);

} // namespace kestrin
