// The probability model: consensus, ROW normalisation, coverage, POD, the Bayesian update.
#include "search/searchmath.h"

#include <cmath>
#include <limits>

namespace fenmap::search {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isProbability(double p) {
    return p >= 0 && p <= 1;
}

} // namespace

// Example: {40, 0, 60, NaN} counts only 40 and 60 and answers 50. An empty span, or one with all
// zeros, answers 0.
double consensusPoaPercent(std::span<const double> evaluationsPercent) {
    double sum = 0;
    int given = 0;
    for (double e : evaluationsPercent)
        if (e > 0 && std::isfinite(e)) {
            sum += e;
            ++given;
        }
    return given ? sum / given : 0.0;
}

bool normalisedPoa(std::span<const double> areasPercent, double rowPercent,
                   std::vector<double>& poa) {
    // Infinity is rejected as well, and every input is checked before poa is written. Example:
    // areas {30, 50} with ROW 20 sum to 100 and give {0.3, 0.5, 0.2}.
    double total = 0;
    for (double a : areasPercent) {
        if (!(a >= 0 && std::isfinite(a)))
            return false;
        total += a;
    }
    if (!(rowPercent >= 0 && std::isfinite(rowPercent)))
        return false;
    total += rowPercent;
    std::vector<double> out(areasPercent.size() + 1, 0.0);
    if (total == 0) {
        out.back() = 1;
    } else {
        for (std::size_t i = 0; i < areasPercent.size(); ++i)
            out[i] = areasPercent[i] / total;
        out.back() = rowPercent / total;
    }
    poa = std::move(out);
    return true;
}

double coverage(double sweepWidthM, double trackLengthM, double areaM2) {
    if (!(sweepWidthM > 0 && std::isfinite(sweepWidthM)) ||
        !(trackLengthM >= 0 && std::isfinite(trackLengthM)) ||
        !(areaM2 > 0 && std::isfinite(areaM2)))
        return kNaN;
    // Example: W 20 m, L 5000 m and A 1e6 m² give C = 0.1, which podFromCoverage turns into about
    // 0.095.
    return sweepWidthM * trackLengthM / areaM2;
}

double podFromCoverage(double coverage) {
    if (!(coverage >= 0))
        return kNaN;
    // -expm1(-C) keeps its digits for the small coverages of a short track.
    return -std::expm1(-coverage);
}

double cumulativePod(std::span<const double> pods) {
    // Example: PODs {0.5, 0.5} leave a miss of 0.25 and answer 0.75. No PODs leave a miss of 1 and
    // answer 0.
    double miss = 1;
    for (double p : pods) {
        if (!isProbability(p))
            return kNaN;
        miss *= 1 - p;
    }
    return 1 - miss;
}

bool bayesUpdate(std::vector<double>& poa, std::span<const double> pod) {
    if (poa.size() != pod.size())
        return false;
    // This first pass checks every value before any is written, so a failure leaves poa as it was.
    double found = 0;
    for (std::size_t i = 0; i < poa.size(); ++i) {
        if (!isProbability(poa[i]) || !isProbability(pod[i]))
            return false;
        found += poa[i] * pod[i];
    }
    const double left = 1 - found;
    if (!(left > 0))
        return false;
    // Example: poa {0.6, 0.4} with pod {0.5, 0} gives found 0.3 and left 0.7. poa then becomes
    // about {0.429, 0.571}, which still sums to 1.
    for (std::size_t i = 0; i < poa.size(); ++i)
        poa[i] = poa[i] * (1 - pod[i]) / left;
    return true;
}

double overallPos(std::span<const double> poa, std::span<const double> pod) {
    if (poa.size() != pod.size())
        return kNaN;
    double sum = 0;
    for (std::size_t i = 0; i < poa.size(); ++i)
        sum += poa[i] * pod[i];
    return sum;
}

double cumulativeOverallPos(std::span<const double> initialPoa, std::span<const double> podCum) {
    return overallPos(initialPoa, podCum);
}

bool currentPoa(std::span<const double> initialPoa, std::span<const double> podCum,
                std::vector<double>& poa) {
    // The update works on a copy, so poa is only replaced when it succeeds.
    std::vector<double> out(initialPoa.begin(), initialPoa.end());
    if (!bayesUpdate(out, podCum))
        return false;
    poa = std::move(out);
    return true;
}

} // namespace fenmap::search
