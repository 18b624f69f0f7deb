/*
 * A modal notice that places one OK button in the bottom third and draws the refusal reason above
 * it.
 */
#include "perform/RenameRefusedDialog.h"

#include "looks/Palette.h"

RenameRefusedDialog::RenameRefusedDialog (juce::String why) : ButtonDialog ({"OK"}, 0), reason (std::move (why))
{
    setName ("RenameRefusedDialog");
    setSize (350, 150);
}

void RenameRefusedDialog::resized()
{
    // One button centred in the bottom third, padded as the other dialogs' buttons are.
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Example at the default 350 by 150: band is about 50 and pad about 10.6, so the button sits
    // at about x 98, y 111, 154 wide and 29 tall.
    const auto band = 0.333f * h;
    const auto pad = 0.2118543f * band;
    setButtonArea (
        0, {0.25f * w + pad, h - band + pad, juce::jmax (0.0f, 0.5f * w - 2.0f * pad), juce::jmax (0.0f, band - 2.0f * pad)});
}

void RenameRefusedDialog::paintMessage (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The text ends a tenth of the height above button 0, so it depends on the area resized set
    // for that button; up to three lines are fitted.
    const auto messageArea = juce::Rectangle<float> (0.05f * w, 0.05f * h, 0.9f * w, getButtonArea (0).getY() - 0.1f * h);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (Fonts::regular (0.12f * h));
    g.drawFittedText (reason, messageArea.toNearestInt(), juce::Justification::centred, 3);
}

void RenameRefusedDialog::show (const juce::String& reason, juce::Component* centreAround)
{
    runModal (std::make_unique<RenameRefusedDialog> (reason), title, centreAround, Palette::background);
}
