#pragma once

#include "timing/QueueOwner.h"
#include "timing/DelayedMessageQueue.h"
#include "plugins/OnLoadRow.h"
#include "plugins/Plugin.h"
#include "plugins/PluginPresets.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

/** Sends up to eight notes or controller messages on its row's output whenever its settings
    are applied from a preset, for example to switch an instrument's articulation. Every
    routed message passes unchanged.

    A fired note is ended 10 ms later and every fired row is followed by All Notes Off
    30 ms later. Those two are timed on the delayed-message queue (the engine's clock); if
    the plugin goes away before they are due, its destructor sends them at once, so a
    removed trigger never leaves a note hanging. */
class OnLoad : public Plugin, public QueueOwner
{
public:
    static constexpr const char* typeNameText = "OnLoad";
    static constexpr int numRows = 8;
    static constexpr int noteOffDelayMs = 10;
    static constexpr int allNotesOffDelayMs = 30;

    /** Message thread. */
    OnLoad (int rowIndex, DelayedMessageQueue& timer);
    ~OnLoad() override;

    ParamList getParams() override;
    /** Applies the rows by position, then fires them when the plugin sits in a slot. */
    void setParams (ParamList& list) override;
    void paintPlugin (juce::Graphics&) override;
    void resizePlugin() override;
    /** Passes everything. Any thread. */
    bool processMessage (juce::MidiMessage&) override { return true; }

    /** Sends each enabled row's message now, and its Note Off and All Notes Off later.
        Message thread. */
    void firePresetLoadMessages();

    OnLoadRow& getRow (int i) { return *rows[(size_t) i]; }
    PluginPresets<OnLoad>& getPresets() noexcept { return presets; }

private:
    struct Pending
    {
        int id;
        juce::int64 dueTick;
        juce::MidiMessage message;
    };

    /** Called on the delayed-message thread with the queue's lock held. */
    void deliver (juce::MidiMessage& message, int id);
    void schedule (const juce::MidiMessage& message, int delayMs);

    DelayedMessageQueue& timer;
    std::array<std::unique_ptr<OnLoadRow>, numRows> rows;
    PluginPresets<OnLoad> presets;

    std::mutex pendingLock;
    std::vector<Pending> pending;
    juce::uint32 nextPendingId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnLoad)
};
