#pragma once

#include "looks/AppStoreButtonLAF.h"
#include "settings/AddressList.h"

/** Laid over the whole settings page when the user asks how to connect the remote: it dims
    the page and, on the settings panel's place, tells the steps for the tablet and the
    browser, shows the remote's badge and lists this computer's addresses (with the browser
    remote's addresses to open and their QR codes while it runs). A mouse
    release outside the panel hides it. Message thread. */
class RemoteSetupOverlay : public juce::Component
{
public:
    static constexpr const char* title = "Remote Setup";
    static constexpr const char* helpText =
        "Tablet: open the remote on your tablet, in the same network as this computer, and its network "
        "set-up. It lists every computer in the network that runs Partivox: choose the address below that "
        "belongs to this computer.\n\n"
        "Browser: on a phone or computer in the same network, scan the code below or open the address "
        "shown with it. It carries the key (kept in the file WebRemoteKey in the data folder) and the port. "
        "\"Browser Remote\" on the settings page switches this remote off and on.";
    static constexpr const char* addressHeading = "This computer's IP Addresses:";

    /** The panel is the settings page's; the overlay follows it. */
    explicit RemoteSetupOverlay (const juce::Rectangle<int>& panelBounds);
    ~RemoteSetupOverlay() override;

    /** A click on the remote's badge (the settings page opens the browser remote's page). */
    std::function<void()> onBadgeClicked;

    /** Reads the addresses again and shows the overlay. */
    void open();

    AddressList& getAddressList() noexcept { return addresses; }
    juce::Button& getBadge() noexcept { return badge; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    const juce::Rectangle<int>& panelBounds;
    AppStoreButtonLAF badgeLook;
    juce::ToggleButton badge;
    AddressList addresses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteSetupOverlay)
};
