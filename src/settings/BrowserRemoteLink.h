#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** What the settings page needs of the browser remote, as hooks the program sets when it
    wires the window: the remote's on/off switch and the addresses a browser opens with the
    key. The settings code never sees the remote itself; unset hooks mean there is none.
    Message thread. */
struct BrowserRemoteLink
{
    /** One of this computer's addresses and the full address a browser opens there. */
    struct Address
    {
        juce::String address;
        juce::String url;
    };

    std::function<bool()> isEnabled;
    std::function<void (bool)> setEnabled;
    /** Empty while the remote is off. */
    std::function<std::vector<Address>()> addressesToOpen;

    bool isConnected() const noexcept { return isEnabled != nullptr && setEnabled != nullptr; }
};
