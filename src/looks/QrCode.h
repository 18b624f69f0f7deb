#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A QR code of a text (an address a phone's camera opens in one step), made by
    libqrencode with medium error correction in the smallest version that holds the
    text, and painted into a rectangle with the quiet zone a reader needs around it. */
class QrCode
{
public:
    /** Modules of white space around the symbol that readers expect. */
    static constexpr int quietZone = 4;

    /** The symbol for the text's UTF-8 bytes; an empty code when the text is too long or
        the encoder failed. Any thread. */
    static QrCode encode (const juce::String& text);

    QrCode() = default;

    bool isEmpty() const noexcept { return size == 0; }
    /** Modules on a side, without the quiet zone. */
    int getSize() const noexcept { return size; }
    /** Whether the module at column x, row y is dark; outside the symbol it is light. */
    bool isDark (int x, int y) const noexcept;

    /** Paints the symbol with its quiet zone as the largest square that fits the area,
        centred, each module a whole number of pixels when there is room for at least one;
        an empty code paints nothing. */
    void paint (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour dark = juce::Colours::black,
                juce::Colour light = juce::Colours::white) const;

    /** The square that paint() fills, for a given area. */
    juce::Rectangle<float> getPaintedBounds (juce::Rectangle<float> area) const;

private:
    int size = 0;
    std::vector<bool> modules; // row by row
};
