/*
 * Paints a grey rounded button whose name is one of four glyphs; the owner sets its toggle state,
 * not clicks, and that state only decides how bright the face and glyph are drawn.
 */
#include "plugins/PlusMinusButton.h"

#include "looks/Palette.h"

namespace
{
const char* const names[] = { "+", "-", "+12", "-12" };
}

PlusMinusButton::PlusMinusButton (int index)
{
    // An index outside 0..3 is clamped, so -1 gives "+" and 7 gives "-12".
    setName (names[juce::jlimit (0, 3, index)]);
    setClickingTogglesState (false);
    setToggleState (true, juce::dontSendNotification);
}

void PlusMinusButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto face = getLocalBounds().toFloat().reduced (2.0f);
    if (face.isEmpty())
        return;

    auto fill = juce::Colour (0xff616367);
    if (down)
        fill = fill.darker (0.2f);
    else if (highlighted && getToggleState())
        fill = fill.brighter (0.15f);
    g.setColour (fill);
    g.fillRoundedRectangle (face, 0.2f * face.getHeight());

    const auto& name = getName();
    // A lone "+" or "-" gets a font taller than the face, while the three-character names get 0.85
    // of it.
    const auto height = (name.length() == 1 ? 1.15f : 0.85f) * face.getHeight();
    g.setColour (juce::Colours::white.withAlpha (getToggleState() ? 1.0f : 0.35f));
    g.setFont (Fonts::regular (height));
    g.drawText (name, face, juce::Justification::centred, false);
}
