#include "settings/SettingsModel.h"

#include <cmath>

namespace
{
const SettingsModel::Range ranges[SettingsModel::numValues] = {
    { "Note Timing", 0.0, 1.0, 0.01, 0.0 },
    { "Velocity", 0.0, 1.0, 0.01, 0.0 },
    { "CC Timing", 0.0, 1.0, 0.01, 0.0 },
    { "CC Val", 0.0, 1.0, 0.01, 0.0 },
    { "Analysis Time", 10.0, 100.0, 1.0, 25.0 },
    { "Memory Reset", 100.0, 10000.0, 1.0, 1000.0 },
    { "Zoom", 0.5, 2.5, 0.001, 1.0 },
};
} // namespace

const SettingsModel::Range& SettingsModel::rangeOf (Value v)
{
    return ranges[(size_t) v];
}

SettingsModel::SettingsModel()
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i].store (ranges[i].start);
}

void SettingsModel::set (Value v, double newValue)
{
    const auto& r = rangeOf (v);
    if (! std::isfinite (newValue))
        newValue = 0.0;
    // As a slider snaps: to the nearest step counted from the minimum, then into range.
    // Steps below 1 are decimal fractions; dividing by their count per unit (rather than
    // multiplying by the step) gives the double nearest to the decimal, so 37 steps of
    // 0.01 read 0.37 and not 0.37000000000000005.
    const auto steps = std::round ((newValue - r.minimum) / r.step);
    const auto stepsPerUnit = std::round (1.0 / r.step);
    auto snapped = r.step < 1.0 ? r.minimum + steps / stepsPerUnit : r.minimum + steps * r.step;
    snapped = juce::jlimit (r.minimum, r.maximum, snapped);

    if (values[(size_t) v].exchange (snapped) != snapped)
        listeners.call ([v] (Listener& l) { l.settingChanged (v); });
}

double SettingsModel::zoomFactorFor (double sliderValue)
{
    const auto m = rangeOf (Value::zoom).minimum;
    return (sliderValue - m) * 0.02 / (1.5 - m) + 0.02;
}

double SettingsModel::sliderValueForZoomFactor (double factor)
{
    const auto m = rangeOf (Value::zoom).minimum;
    return (factor - 0.02) * (1.5 - m) / 0.02 + m;
}

void SettingsModel::setLoopbackOn (bool on)
{
    loopback.store (on);
    if (on)
        loopbackNotice.clear();
    if (onLoopbackChanged != nullptr)
        onLoopbackChanged (on);
    listeners.call ([] (Listener& l) { l.loopbackChanged(); });
}

void SettingsModel::setLoopbackNotice (const juce::String& text)
{
    if (loopbackNotice == text)
        return;
    loopbackNotice = text;
    listeners.call ([] (Listener& l) { l.loopbackChanged(); });
}
