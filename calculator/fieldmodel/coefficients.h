// The built-in Gauss coefficient sets of the field models and their index layout.
#pragma once

// Built-in coefficient sets of the main-field models.
//
// Every set lists Schmidt semi-normalised Gauss coefficients (reference radius 6371.2 km)
// by degree n = 1, 2, ... and within a degree by order m = 0 ... n:
//   g(1,0), g(1,1), h(1,1), g(2,0), g(2,1), h(2,1), g(2,2), h(2,2), g(3,0) ...
// The block of degree n starts at index n*n - 1; g(n,0) is its first entry, g(n,m) sits at
// offset 2m - 1 and h(n,m) at offset 2m. A set of maximum degree N has N(N+2) entries.
// Each value is the nearest float of the published figure.

#include <span>

namespace kestrin {

// Index of g(n,m) (h = false) or h(n,m) (h = true, m >= 1) in a coefficient set.
constexpr int coefficientIndex(int n, int m, bool h) {
    return n * n - 1 + (m == 0 ? 0 : (h ? 2 * m : 2 * m - 1));
}

// Number of coefficients of a set of maximum degree `degree`.
constexpr int coefficientCount(int degree) {
    return degree * (degree + 2);
}

// IGRF eighth generation: 1900.0, 1905.0, ... 2000.0 (IGRF 1900-1940, DGRF 1945-1990,
// IGRF 1995 and 2000), degree and order 10, nT.
inline constexpr int kReferenceSetCount = 21;
inline constexpr int kReferenceFirstEpoch = 1900;
inline constexpr int kReferenceEpochStep = 5;
inline constexpr int kReferenceDegree = 10;
inline constexpr int kReferenceSetSize = coefficientCount(kReferenceDegree);

// World Magnetic Model 2000, epoch 2000.0: main field to degree 12 (nT) and secular
// variation to degree 8 (nT per year).
inline constexpr int kWmmMainDegree = 12;
inline constexpr int kWmmSecularDegree = 8;
inline constexpr int kWmmMainSize = coefficientCount(kWmmMainDegree);
inline constexpr int kWmmSecularSize = coefficientCount(kWmmSecularDegree);

// IGRF fourteenth generation: 1900.0, 1905.0, ... 2025.0 (IGRF 1900-1940, DGRF 1945-2020,
// IGRF 2025), every set stored to degree 13 (the sets up to 1995 are published to degree 10
// and hold zeros beyond it), nT; and its predictive secular variation for 2025-2030 (to
// degree 8, zeros beyond), nT per year.
inline constexpr int kIgrf14SetCount = 26;
inline constexpr int kIgrf14FirstEpoch = 1900;
inline constexpr int kIgrf14Degree = 13;
inline constexpr int kIgrf14SetSize = coefficientCount(kIgrf14Degree);
// Epochs up to this one are published to degree 10 only.
inline constexpr int kIgrf14LastDegree10Epoch = 1995;

// World Magnetic Model 2025, epoch 2025.0, valid to 2030.0: main field and secular variation
// to degree 12 (nT, nT per year).
inline constexpr int kWmm2025Degree = 12;
inline constexpr int kWmm2025Size = coefficientCount(kWmm2025Degree);

// The reference-field set of epoch 1900 + 5 * index; index must lie in 0 ... 20.
std::span<const float, kReferenceSetSize> referenceFieldSet(int index);

std::span<const float, kWmmMainSize> wmm2000MainField();
std::span<const float, kWmmSecularSize> wmm2000SecularVariation();

// The IGRF-14 set of epoch 1900 + 5 * index; index must lie in 0 ... 25.
std::span<const float, kIgrf14SetSize> igrf14Set(int index);
std::span<const float, kIgrf14SetSize> igrf14SecularVariation();

std::span<const float, kWmm2025Size> wmm2025MainField();
std::span<const float, kWmm2025Size> wmm2025SecularVariation();

} // namespace kestrin
