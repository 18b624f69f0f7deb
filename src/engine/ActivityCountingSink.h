#pragma once

#include "engine/OutputPortSink.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

/** Passes the engine's output on to the real ports and counts, per port, the messages that
    went out, so that the matrix page can flash a light beside every row whose port sends.

    The sending side costs one atomic increment per message: no lock, no allocation. So that
    nothing needs to look at the counts while nothing is sent, the watcher may rest(); the
    first send after that wakes it once (onActivity, through a descriptor that the message
    loop watches: a write to it neither blocks nor allocates). */
class ActivityCountingSink final : public OutputPortSink
{
public:
    static constexpr int numPorts = 32;

    /** The ports must outlive this object. Message thread. */
    explicit ActivityCountingSink (OutputPortSink& ports);
    ~ActivityCountingSink() override;

    /** Any thread. */
    int getNumConnectedPorts() const override { return ports.getNumConnectedPorts(); }

    /** Sends on the real port, for the same moment, then counts the message if that port is
        connected. Called on the delayed-message thread (and on the message thread for
        all-notes-off). */
    void sendToPort (int portIndex, const juce::uint8* data, int numBytes, SteadyTime moment) override;

    /** Messages sent on the port so far (wrapping); 0 for an index out of range. Any thread. */
    std::uint32_t getSendCount (int portIndex) const noexcept;

    /** Called on the message thread when a port sends after the watcher went to rest. */
    std::function<void()> onActivity;

    /** The watcher stops looking at the counts until the next send wakes it through
        onActivity. A send racing with this call either shows in the counts the watcher
        reads after it or wakes it. Message thread. */
    void rest() noexcept { resting.store (true); }

private:
    void wakeWatcher() noexcept;
    void takeWakeUp();

    OutputPortSink& ports;
    std::array<std::atomic<std::uint32_t>, numPorts> counts{};
    // Nobody looks until the first send wakes the watcher.
    std::atomic<bool> resting{true};
    int wakeFd = -1;

    JUCE_DECLARE_NON_COPYABLE (ActivityCountingSink)
};
