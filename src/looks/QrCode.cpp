/*
 * Wraps libqrencode: encode copies each module's dark bit into a row-major bool vector and frees
 * the library's result. isDark reads that vector and treats out-of-range positions as light. paint
 * fills the square from getPaintedBounds with the light colour, then one rectangle per horizontal
 * run of dark modules.
 */
#include "looks/QrCode.h"

#include <qrencode.h>

QrCode QrCode::encode (const juce::String& text)
{
    QrCode code;
    // Version 0 lets the library pick the smallest version that fits; on failure the default code
    // with size 0 is returned.
    QRcode* encoded = QRcode_encodeString8bit (text.toRawUTF8(), 0, QR_ECLEVEL_M);
    if (encoded == nullptr)
        return code;

    code.size = encoded->width;
    // The library's data holds width times width bytes, one per module, in row order.
    code.modules.resize ((size_t) (code.size * code.size));
    for (size_t i = 0; i < code.modules.size(); ++i)
        code.modules[i] = (encoded->data[i] & 1) != 0; // bit 0: dark; the others say what the module is for
    QRcode_free (encoded);
    return code;
}

bool QrCode::isDark (int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= size || y >= size)
        return false;
    return modules[(size_t) (y * size + x)];
}

juce::Rectangle<float> QrCode::getPaintedBounds (juce::Rectangle<float> area) const
{
    if (isEmpty())
        return {};
    // Example: a 21-module symbol plus two 4-module quiet zones makes 29, so a 200-pixel side
    // shrinks to 6 * 29 = 174 with 6-pixel modules.
    const auto total = size + 2 * quietZone;
    auto side = juce::jmin (area.getWidth(), area.getHeight());
    // Whole pixels per module keep the edges sharp, which cameras read best.
    if (side >= (float) total)
        side = std::floor (side / (float) total) * (float) total;
    // The origin is rounded so that whole-pixel modules also start on pixel boundaries.
    return {std::round (area.getCentreX() - side / 2.0f), std::round (area.getCentreY() - side / 2.0f), side, side};
}

void QrCode::paint (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour dark, juce::Colour light) const
{
    if (isEmpty())
        return;

    const auto bounds = getPaintedBounds (area);
    const auto module = bounds.getWidth() / (float) (size + 2 * quietZone);
    g.setColour (light);
    g.fillRect (bounds);

    // One rectangle per run of dark modules in a row.
    juce::RectangleList<float> darkAreas;
    for (int y = 0; y < size; ++y)
    {
        int x = 0;
        while (x < size)
        {
            if (!isDark (x, y))
            {
                ++x;
                continue;
            }
            const int start = x;
            while (x < size && isDark (x, y))
                ++x;
            // Each run covers columns start to x - 1, shifted by the quiet zone on both axes.
            darkAreas.addWithoutMerging ({bounds.getX() + (float) (quietZone + start) * module,
                                          bounds.getY() + (float) (quietZone + y) * module, (float) (x - start) * module,
                                          module});
        }
    }
    g.setColour (dark);
    g.fillRectList (darkAreas);
}
