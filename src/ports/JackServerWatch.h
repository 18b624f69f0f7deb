#pragma once

#include "ports/JackPortKit.h"
#include "timing/MessageThreadTicker.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Keeps the program on JACK when the server goes and comes back (a user restarting their
    audio set-up, a sound server restarting): when the kit's server goes, it says so once and
    looks for a server once a second; when one is there, the kit joins it again with every
    port, and it says that the program is back.

    While the server runs it costs nothing: no timer, no polling; the kit's shutdown call
    wakes it. Without a JACK kit it does nothing. Message thread, apart from what the kit's
    shutdown call does (posting a message). */
class JackServerWatch : private juce::AsyncUpdater
{
public:
    /** The kit must outlive the watch; nullptr when the program does not run on JACK. */
    explicit JackServerWatch (JackPortKit* kit, int retryIntervalMs = 1000);
    ~JackServerWatch() override;

    /** True from the moment the server is found gone until the kit runs again. */
    bool isServerMissing() const noexcept { return missing; }

    /** The server went: held notes and the kit's connections to other clients are of no use
        any more. Message thread. */
    std::function<void()> onServerGone;
    /** The kit runs on a server again with all its ports. Message thread. */
    std::function<void()> onServerBack;
    /** isServerMissing() changed (the notice repaints). Message thread. */
    std::function<void()> onStateChanged;

private:
    void handleAsyncUpdate() override;
    void tryToReopen();
    void setMissing (bool);

    JackPortKit* kit = nullptr;
    bool missing = false;
    // Runs only while the server is missing.
    MessageThreadTicker retry;

    JUCE_DECLARE_NON_COPYABLE (JackServerWatch)
};
