#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's one palette: every shared colour and the two embedded fonts.

    Built once on first request and deleted with the other shut-down objects; a request
    after that deletion returns nullptr rather than building a second palette. Only the
    message thread paints, so the fonts are shared and every painter sets the height it
    needs right before drawing (see fontAtHeight). */
class TonoraColour : public juce::DeletedAtShutdown
{
public:
    ~TonoraColour() override;

    /** The palette, built on first use; nullptr once it has been deleted at shutdown. */
    static TonoraColour* getInstance();

    /** Sets the height on the shared regular or bold font and returns it; falls back to
        the framework's default font when the palette is gone. The height is clamped to
        the framework's range. */
    static juce::Font fontAtHeight (bool bold, float height);


    const juce::Colour accent { 0xff3281f0 };
    const juce::Colour melody { 0xffd9ba20 };
    const juce::Colour low { 0xff269c6e };
    const juce::Colour control { 0xff484a4e };
    const juce::Colour emptySlot { 0xff3a3d40 };
    const juce::Colour bar { 0xff24272b };
    const juce::Colour background { 0xff13161a };
    const juce::Colour cellEdge { 0xff5b5f66 };
    const juce::Colour cellLitEdge { 0xffa3c9ff };
    const juce::Colour cellLit { 0xff42608a };
    const juce::Colour gridLine { 0x19ffffff };
    const juce::Colour connectionShade { 0x7f000000 };
    const juce::Colour connectionLine { 0xff5b5f66 };
    const juce::Colour dimText { 0xb3ffffff };
    const juce::Colour overlay { 0x7f000000 };
    const juce::Colour panel { 0xff2f3339 };
    const juce::Colour section { 0xff3e4248 };
    const juce::Colour sliderTrack { 0xff44464c };
    const juce::Colour sliderThumb { 0xffd9dadc };
    const juce::Colour sliderLabel { 0xff424449 };
    const juce::Colour menuHighlight { 0xff3281f0 };
    juce::Font regularFont;
    juce::Font boldFont;
    const juce::Colour disabledText { 0xffa1a3a5 };
    const juce::Colour noteBox { 0xff515458 };

    /** The plugin editors' own two colours. */
    static constexpr juce::uint32 pluginPanel = 0xff424549;
    static constexpr juce::uint32 pluginBackground = 0xff2f3338;

    /** True once the palette has been deleted at shutdown (no new one will be built). */
    static bool hasBeenDeleted();

private:
    TonoraColour();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonoraColour)
};
