#pragma once

#include "engine/MidiProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace partivox::test
{
/** One message as it left on a port. */
struct SentMessage
{
    int64_t tick; // the clock's tick when it was handed to the port
    int port;
    std::vector<juce::uint8> bytes;
    SteadyTime moment; // the moment it was meant for

    juce::MidiMessage message() const { return juce::MidiMessage (bytes.data(), (int) bytes.size()); }
};

/** Records everything the engine sends, with the tick it left on. */
class RecordingOutputs : public OutputPortSink
{
public:
    explicit RecordingOutputs (EngineClock& c) : clock (c) {}

    int getNumConnectedPorts() const override { return connected; }

    void sendToPort (int portIndex, const juce::uint8* data, int numBytes, SteadyTime moment) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        sent.push_back ({ clock.nowTick(), portIndex, std::vector<juce::uint8> (data, data + numBytes), moment });
    }

    std::vector<SentMessage> take()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::exchange (sent, {});
    }

    std::vector<SentMessage> peek()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return sent;
    }

    int connected = 32;

private:
    EngineClock& clock;
    std::mutex lock;
    std::vector<SentMessage> sent;
};

/** Input devices that exist only in the test. */
class FakeInputBackend : public MidiInputBackend
{
public:
    class Input : public OpenInput
    {
    public:
        Input (FakeInputBackend& o, juce::String n) : owner (o), name (std::move (n)) {}
        ~Input() override { owner.opened.removeString (name); }
        void start() override { owner.started.addIfNotAlreadyThere (name); }
        void stop() override { owner.started.removeString (name); }

        FakeInputBackend& owner;
        juce::String name;
    };

    juce::StringArray getDeviceNames() override
    {
        ++looks;
        return devices;
    }
    bool needsPolling() override { return polled; }
    void setChangeListener (std::function<void()> l) override { listener = std::move (l); }

    std::unique_ptr<OpenInput> open (const juce::String& name, juce::MidiInputCallback&) override
    {
        if (! devices.contains (name) || busy.contains (name))
            return nullptr;
        opened.add (name);
        return std::make_unique<Input> (*this, name);
    }

    juce::StringArray devices, busy, opened, started;
    // Whether the list is polled, or told of through the listener.
    bool polled = true;
    std::function<void()> listener;
    std::atomic<int> looks { 0 };
};

/** Quick-load slots reduced to what the engine uses. */
class FakeQuickLoad : public QuickLoadTarget
{
public:
    explicit FakeQuickLoad (int numSlots) : waiting ((size_t) numSlots, false) {}

    void requestLoad (int index) override
    {
        if (index < 0 || index >= (int) waiting.size())
            return;
        requested.push_back (index);
        if (notesHeld)
            waiting[(size_t) index] = true;
        else
            loaded.push_back (index);
    }

    bool loadFirstWaitingSlot() override
    {
        for (size_t i = 0; i < waiting.size(); ++i)
        {
            if (waiting[i])
            {
                waiting[i] = false;
                loaded.push_back ((int) i);
                return true;
            }
        }
        return false;
    }

    bool hasWaitingSlot() const override
    {
        return std::find (waiting.begin(), waiting.end(), true) != waiting.end();
    }

    bool notesHeld = false;
    std::vector<bool> waiting;
    std::vector<int> requested, loaded;
};

/** A whole engine with recording outputs (or another sink made from the clock), on the
    given clock; with `threaded` the scheduler's own thread serves it, otherwise the test does. */
template <typename Clock, bool threaded, typename Outputs = RecordingOutputs>
struct EngineParts
{
    EngineParts()
        : scheduler (clock, threaded),
          timer (scheduler),
          outputs (clock),
          processor ({ settings, matrix, switches, keyboard, inputs, inputBackend, outputs, timer })
    {
    }

    Clock clock;
    TickScheduler scheduler;
    DelayedMessageQueue timer;
    SettingsModel settings;
    MatrixModel matrix;
    SwitchesModel switches;
    HeldNotes keyboard;
    InputDeviceListModel inputs;
    FakeInputBackend inputBackend;
    Outputs outputs;
    MidiProcessor processor;
};

/** The engine on the real clock, served by the scheduler's own thread. */
using LiveEngineRig = EngineParts<SteadyEngineClock, true>;

/** The engine on a manual clock: advance() moves time one millisecond at a time and runs
    what is due, exactly as the scheduler thread would. */
struct EngineRig : EngineParts<ManualEngineClock, false>
{
    EngineRig() { processor.setQuickLoadTarget (&quickLoad); }
    ~EngineRig() { processor.setQuickLoadTarget (nullptr); }

    /** Advances the clock by `ms` milliseconds, one tick at a time. */
    void advance (int ms = 1)
    {
        for (int i = 0; i < ms; ++i)
        {
            clock.advance (1);
            scheduler.runDue();
        }
    }

    void send (const juce::MidiMessage& m) { processor.processIncomingMidiMessage (m); }

    /** Puts row `row` on voice column `voice` (or a split column). */
    void route (int row, int voice) { matrix.setCell (row, voice, true, false); }

    FakeQuickLoad quickLoad { 3 };
};

inline std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}
} // namespace partivox::test
