#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The computer's network addresses that a remote on another device can reach, one per
    line: every IPv4 address but the loopback ones. The mouse wheel scrolls them when they
    do not fit. Message thread. */
class AddressList : public juce::Component
{
public:
    AddressList();

    /** Where the addresses come from; the system's by default, replaceable for tests. */
    std::function<juce::Array<juce::IPAddress>()> findAddresses;

    /** Reads the addresses again (they change when the computer joins another network). */
    void refresh();

    const juce::StringArray& getLines() const noexcept { return lines; }
    float getLineHeight() const noexcept { return 0.18f * (float) getHeight(); }
    /** How far the lines are scrolled up, in pixels. */
    float getScrollOffset() const noexcept { return scrollOffset; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** The line shown when the computer has no address a remote could reach. */
    static constexpr const char* noAddressText = "No network connection";

private:
    void scrollTo (float offset);

    juce::StringArray lines;
    float scrollOffset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddressList)
};
