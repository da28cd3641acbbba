// The probability model of search theory on a mission's areas: the consensus probability of
// area (POA), the rest of the world (ROW), coverage and probability of detection (POD) from a
// team's effort, cumulative POD, and the Bayesian update of the POA after unsuccessful sorties.
//
// Every probability here is a fraction in [0, 1]; the forms and reports show per cent. A
// mission's probability map is a vector of the areas' POA followed by ROW's, summing to 1.
//
// Sources (see mapcontrol/search/README.md):
//   Koopman, B. O., "Search and Screening" (1946; rev. ed. Pergamon 1980), ch. 3: the random
//       search (exponential) detection function POD = 1 - exp(-C), with coverage C = W L / A.
//   Stone, L. D., "Theory of Optimal Search" (2nd ed. 1989), sec. 1.2: the posterior
//       POA_i' = POA_i (1 - POD_i) / (1 - sum_j POA_j POD_j) after a failed search.
//   Cooper, Frost & Robe, "Compatibility of Land SAR Procedures with Search Theory" (US Coast
//       Guard, 2003), sec. 4: the consensus (mean of the planners' estimates) and ROW.
//
// Functions never throw; on invalid input they return NaN (or false) and leave their outputs
// untouched.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace fenmap::search {

// The consensus POA of an area from the planners' evaluations in per cent: the mean of the
// evaluations that were given. An evaluation of 0, a negative one or NaN counts as not given.
// Answers per cent (0 when none was given).
double consensusPoaPercent(std::span<const double> evaluationsPercent);

// The initial probability map: areas' consensus POA (per cent, any sum) and ROW's own
// estimate (per cent) scaled together to sum to 1; the result has one entry more than
// `areasPercent`, ROW last. When every estimate is 0 the subject is thought to be anywhere:
// ROW gets 1. False for a negative or NaN estimate (then `poa` is untouched).
bool normalisedPoa(std::span<const double> areasPercent, double rowPercent,
                   std::vector<double>& poa);

// Coverage C = W L / A of a sweep width W (metres), track length L inside the area (metres)
// and area A (square metres). NaN unless W > 0, L >= 0 and A > 0 (all finite).
double coverage(double sweepWidthM, double trackLengthM, double areaM2);

// POD of the exponential detection function, 1 - exp(-C); NaN for C < 0 or NaN.
double podFromCoverage(double coverage);

// Cumulative POD over sorties of one area: 1 - prod(1 - POD_i); 0 for no sortie. NaN when a
// POD is outside [0, 1].
double cumulativePod(std::span<const double> pods);

// The Bayesian update after an unsuccessful search: poa (areas then ROW, summing to 1) and the
// POD each area got (ROW 0), same sizes. poa becomes POA_i (1 - POD_i) / (1 - sum POA_j POD_j).
// False, poa untouched, when sizes differ, a value is outside [0, 1], or the search would have
// found the subject for certain (sum POA_j POD_j = 1: nothing is left to update).
bool bayesUpdate(std::vector<double>& poa, std::span<const double> pod);

// Overall probability of success of one search: sum POA_i POD_i. NaN when sizes differ.
double overallPos(std::span<const double> poa, std::span<const double> pod);

// The cumulative overall probability of success of all sorties so far: sum POA0_i PODcum_i over
// the initial map and each area's cumulative POD. It equals 1 - prod_k (1 - OPS_k) over the
// sorties' overall POS on the map each found; adding the OPS_k instead overstates it (past 1).
// NaN when sizes differ.
double cumulativeOverallPos(std::span<const double> initialPoa, std::span<const double> podCum);

// The current map after every sortie so far, straight from the initial map and each area's
// cumulative POD: POA0_i (1 - PODcum_i) / (1 - sum POA0_j PODcum_j), which is what applying
// bayesUpdate sortie by sortie gives. False as for bayesUpdate.
bool currentPoa(std::span<const double> initialPoa, std::span<const double> podCum,
                std::vector<double>& poa);

} // namespace fenmap::search
