// The symbol list, value map and class breaks renderers: symbols, colour ramps and classes.
#include "mapcomponent/mapwindow/renderers.h"

#include <algorithm>
#include <cmath>

namespace fenmap {

OleColor generatedColor(int index) {
    // Successive hues a golden angle (137.5 degrees) apart never repeat and stay well apart
    // for the first dozens of entries; saturation and value alternate in three steps so that
    // neighbours differ in lightness too.
    const double hue = std::fmod(index * 137.50776405003785 + 30.0, 360.0);
    static const double kSat[3] = {0.55, 0.40, 0.70};
    static const double kVal[3] = {0.90, 0.75, 0.82};
    const QColor c =
        QColor::fromHsvF(static_cast<float>(hue / 360.0), static_cast<float>(kSat[index % 3]),
                         static_cast<float>(kVal[index % 3]));
    return fromQColor(c);
}

OleColor rampColor(OleColor start, OleColor end, int k, int n) {
    if (n <= 1) {
        return start;
    }
    const double t = std::clamp(static_cast<double>(k) / (n - 1), 0.0, 1.0);
    auto channel = [&](int shift) {
        const double a = (start >> shift) & 0xFF;
        const double b = (end >> shift) & 0xFF;
        return static_cast<int>(std::lround(a + (b - a) * t));
    };
    return rgb(channel(0), channel(8), channel(16));
}

namespace {
Symbol& dummySymbol() {
    thread_local Symbol s;
    s = Symbol();
    return s;
}
} // namespace

void SymbolListRenderer::setSymbolType(SymbolType type) {
    mSymbolType = type;
    for (Symbol& s : mSymbols) {
        s.setSymbolType(type);
    }
}

Symbol& SymbolListRenderer::symbol(int index) {
    if (index < 0 || index >= symbolCount()) {
        return dummySymbol();
    }
    return mSymbols[static_cast<std::size_t>(index)];
}

const Symbol& SymbolListRenderer::symbol(int index) const {
    if (index < 0 || index >= symbolCount()) {
        return dummySymbol();
    }
    return mSymbols[static_cast<std::size_t>(index)];
}

void SymbolListRenderer::rampColors(OleColor start, OleColor end) {
    const int n = symbolCount();
    for (int k = 0; k < n; ++k) {
        mSymbols[static_cast<std::size_t>(k)].setColor(rampColor(start, end, k, n));
    }
}

void SymbolListRenderer::resizeSymbols(int n) {
    const int old = symbolCount();
    mSymbols.resize(static_cast<std::size_t>(std::max(n, 0)), Symbol(mSymbolType));
    for (int i = old; i < symbolCount(); ++i) {
        Symbol& s = mSymbols[static_cast<std::size_t>(i)];
        s.setColor(generatedColor(i));
        s.setSize(mSymbolType == SymbolType::Marker ? 5 : 1);
        s.setOutlineColor(0);
    }
}

void ValueMapRenderer::setValueCount(int n) {
    n = std::max(n, 0);
    while (mValues.size() < n) {
        mValues.append(QString());
    }
    while (mValues.size() > n) {
        mValues.removeLast();
    }
    resizeSymbols(n);
}

QString ValueMapRenderer::value(int index) const {
    return index >= 0 && index < mValues.size() ? mValues[index] : QString();
}

void ValueMapRenderer::setValue(int index, const QString& value) {
    if (index >= 0 && index < mValues.size()) {
        mValues[index] = value;
    }
}

int ValueMapRenderer::indexOf(const QString& value) const {
    return static_cast<int>(mValues.indexOf(value));
}

void ClassBreaksRenderer::setBreakCount(int n) {
    n = std::max(n, 0);
    mBreaks.resize(static_cast<std::size_t>(n), 0.0);
    resizeSymbols(n + 1);
}

double ClassBreaksRenderer::breakValue(int index) const {
    return index >= 0 && index < breakCount() ? mBreaks[static_cast<std::size_t>(index)]
                                              : std::nan("");
}

void ClassBreaksRenderer::setBreak(int index, double value) {
    if (index >= 0 && index < breakCount()) {
        mBreaks[static_cast<std::size_t>(index)] = value;
    }
}

int ClassBreaksRenderer::classOf(double value) const {
    if (std::isnan(value)) {
        return -1;
    }
    // Breaks are kept as given; classes follow their order, so an unsorted list still gives
    // the first class whose upper break the value stays below.
    for (int i = 0; i < breakCount(); ++i) {
        if (value < mBreaks[static_cast<std::size_t>(i)]) {
            return i;
        }
    }
    return breakCount();
}

} // namespace fenmap
