/*
 * Draws the loopback caution dialog: a heading, a subheading and the wrapped message above one
 * centred accent button, each sized as a fraction of the dialog's width and height so that it
 * scales with it. resized places the button, and paintMessage reads that place back through
 * getButtonArea to end the message above it, so the button area must be set before the message is
 * painted. show builds a new dialog and runs it modally through the base class.
 */
#include "settings/LoopbackWarningDialog.h"

#include "looks/Palette.h"

LoopbackWarningDialog::LoopbackWarningDialog() : ButtonDialog ({"OK"}, 0)
{
    setName ("LoopbackWarningDialog");
    setSize (380, 180);
}

void LoopbackWarningDialog::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Worked example at the default 380 x 180: the button is 95 x 27, at x = 0.5 * (380 - 95) =
    // 142.5 and y = 180 - 12.6 - 27 = 140.4, which leaves 7% of the height under it.
    const auto buttonHeight = 0.15f * h;
    const auto buttonWidth = 0.25f * w;
    setButtonArea (0, {0.5f * (w - buttonWidth), h - 0.07f * h - buttonHeight, buttonWidth, buttonHeight});
}

void LoopbackWarningDialog::paintMessage (juce::Graphics& g)
{
    g.fillAll (windowColour());

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto margin = 0.05f * w;

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (0.11f * h));
    g.drawText (heading, juce::Rectangle<float> (margin, 0.05f * h, w - 2.0f * margin, 0.12f * h),
                juce::Justification::centredLeft, false);

    g.setColour (Palette::dimText);
    g.setFont (Fonts::bold (0.075f * h));
    g.drawText (subheading, juce::Rectangle<float> (margin, 0.17f * h, w - 2.0f * margin, 0.09f * h),
                juce::Justification::centredLeft, false);

    g.setFont (Fonts::regular (0.071f * h));
    const auto textTop = 0.29f * h;
    // The message box stops 4% of the height above button 0, so its size depends on resized having
    // placed that button first.
    const auto textBottom = getButtonArea (0).getY() - 0.04f * h;
    // Wraps into at most 6 lines, with a minimum horizontal scale of 1.0, so the text is never
    // squashed sideways.
    g.drawFittedText (message, juce::Rectangle<float> (margin, textTop, w - 2.0f * margin, textBottom - textTop).toNearestInt(),
                      juce::Justification::topLeft, 6, 1.0f);
}

void LoopbackWarningDialog::paintButton (juce::Graphics& g, int, juce::Rectangle<float> area, bool hovered,
                                         const juce::String& text)
{
    const auto corner = 0.15f * area.getHeight();
    g.setColour (Palette::accent);
    g.fillRoundedRectangle (area, corner);
    // Hovering only adds a thin white outline on the accent fill; the fill itself stays the same.
    if (hovered)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (area, corner, 1.0f);
    }
    g.setColour (juce::Colours::white);
    g.setFont (Fonts::regular (0.5f * area.getHeight()));
    g.drawText (text, area, juce::Justification::centred, false);
}

void LoopbackWarningDialog::show (juce::Component* centreAround)
{
    // The window takes the static title, and its background matches the colour that paintMessage
    // fills.
    runModal (std::make_unique<LoopbackWarningDialog>(), title, centreAround, windowColour());
}
