#pragma once

#include "settings/ListenerSet.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>

/** The values of the settings page that the engine reads: the four humanizer amounts,
    the poly analysis and memory times, the matrix zoom and the loopback switch.

    Written on the message thread, read by the engine's threads: each value is an atomic.
    Every setter keeps the value on its slider's range and step, as the slider would. */
class SettingsModel
{
public:
    enum class Value
    {
        noteTiming,
        noteVelo,
        ccTiming,
        ccValue,
        waitTime,
        memoryResetTime,
        zoom
    };
    static constexpr int numValues = 7;

    struct Range
    {
        const char* label;
        double minimum, maximum, step, start;
    };

    /** Label, range, step and start value of each slider. */
    static const Range& rangeOf (Value v);

    SettingsModel();

    double get (Value v) const noexcept { return values[(size_t) v].load (std::memory_order_relaxed); }
    /** Told on the message thread after a value changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void settingChanged (Value) = 0;
        /** The loopback switch or its notice changed. */
        virtual void loopbackChanged() {}
    };

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Keeps the value in range and on the step; tells the listeners if it changed. */
    void set (Value v, double newValue);

    float getNoteTiming() const noexcept { return (float) get (Value::noteTiming); }
    float getNoteVelo() const noexcept { return (float) get (Value::noteVelo); }
    float getCCTiming() const noexcept { return (float) get (Value::ccTiming); }
    float getCCValue() const noexcept { return (float) get (Value::ccValue); }
    /** "Analysis Time" in milliseconds. */
    float getWaitTime() const noexcept { return (float) get (Value::waitTime); }
    float getMemoryResetTime() const noexcept { return (float) get (Value::memoryResetTime); }
    double getZoom() const noexcept { return get (Value::zoom); }

    /** The matrix editor's zoom factor for the zoom slider's value: 0.5, 1.0 and 2.5 give 0.02, 0.03 and 0.06. */
    static double zoomFactorFor (double sliderValue);
    /** The slider value that a stored zoom factor stands for. */
    static double sliderValueForZoomFactor (double factor);

    bool isLoopbackOn() const noexcept { return loopback.load(); }
    /** Sets the loopback switch and passes the new state to onLoopbackChanged, then tells
        the listeners. Switching it on clears the notice. Message thread. */
    void setLoopbackOn (bool on);

    /** Why the program switched the loopback input off by itself (empty: it did not), for
        the settings page to show. Message thread. */
    const juce::String& getLoopbackNotice() const noexcept { return loopbackNotice; }
    void setLoopbackNotice (const juce::String& text);

    /** Message thread: the engine installs it to switch its loopback input. */
    std::function<void (bool)> onLoopbackChanged;

private:
    std::array<std::atomic<double>, numValues> values;
    std::atomic<bool> loopback { false };
    juce::String loopbackNotice;
    ListenerSet<Listener> listeners;
};
