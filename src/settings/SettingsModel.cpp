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
    auto snapped = r.minimum + r.step * std::round ((newValue - r.minimum) / r.step);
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
    if (onLoopbackChanged != nullptr)
        onLoopbackChanged (on);
}
