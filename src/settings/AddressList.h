#pragma once

#include "looks/QrCode.h"
#include "settings/BrowserRemoteLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The computer's network addresses that a remote on another device can reach, one per
    line: every IPv4 address but the loopback ones, for the tablet. While the browser remote
    runs, each address it can be opened at gets an entry of its own: the address, the full
    address to open (with the key) and its QR code, one entry as high as the list. The mouse
    wheel scrolls the lines or entries when they do not fit. Message thread. */
class AddressList : public juce::Component
{
public:
    AddressList();

    /** Where the addresses come from; the system's by default, replaceable for tests. */
    std::function<juce::Array<juce::IPAddress>()> findAddresses;
    /** The browser remote's addresses to open; none when unset. */
    std::function<std::vector<BrowserRemoteLink::Address>()> findBrowserAddresses;

    /** Reads the addresses again (they change when the computer joins another network). */
    void refresh();

    /** The addresses, one per line or entry. */
    const juce::StringArray& getLines() const noexcept { return lines; }
    /** For each line, the browser remote's address to open there; empty where it has none. */
    const juce::StringArray& getBrowserUrls() const noexcept { return urls; }
    bool showsBrowserEntries() const noexcept { return browserEntries; }
    float getLineHeight() const noexcept { return showsBrowserEntries() ? (float) getHeight() : 0.18f * (float) getHeight(); }
    /** How far the lines are scrolled up, in pixels. */
    float getScrollOffset() const noexcept { return scrollOffset; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** The line shown when the computer has no address a remote could reach. */
    static constexpr const char* noAddressText = "No network connection";

private:
    void scrollTo (float offset);
    void paintEntry (juce::Graphics&, int line, juce::Rectangle<float> area) const;

    juce::StringArray lines, urls;
    std::vector<QrCode> codes;
    bool browserEntries = false;
    float scrollOffset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddressList)
};
