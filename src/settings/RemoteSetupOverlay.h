#pragma once

#include "looks/AppStoreButtonLAF.h"
#include "settings/AddressList.h"

/** Laid over the whole settings page when the user asks how to connect the remote: it dims
    the page and, on the settings panel's place, tells the steps, shows the remote's badge
    (which leads to the remote's description) and lists this computer's addresses. A mouse
    release outside the panel hides it. Message thread. */
class RemoteSetupOverlay : public juce::Component
{
public:
    static constexpr const char* title = "Remote Setup";
    static constexpr const char* helpText = "To connect the remote:\n\n"
                                            "1) Open the remote on your tablet, in the same network as this computer.\n\n"
                                            "2) Open its network set-up. It lists every computer in the network that runs "
                                            "Partivox.\n\n"
                                            "3) Choose the address below that belongs to this computer.";
    static constexpr const char* addressHeading = "This computer's IP Addresses:";

    /** The panel is the settings page's; the overlay follows it. */
    explicit RemoteSetupOverlay (const juce::Rectangle<int>& panelBounds);
    ~RemoteSetupOverlay() override;

    /** A click on the remote's badge. */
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
