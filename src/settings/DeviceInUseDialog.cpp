/*
 * Adds layout and painting to ButtonDialog for a one-button message. resized places button 0, and
 * paintMessage sizes its text from that button's height, so the layout must exist before painting.
 * show runs a fresh instance modally.
 */
#include "settings/DeviceInUseDialog.h"

#include "looks/Palette.h"

DeviceInUseDialog::DeviceInUseDialog() : ButtonDialog ({ "OK" }, 0)
{
    setName ("DeviceInUseDialog");
    setSize (350, 150);
}

void DeviceInUseDialog::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // band is a third of the height, and the button is the band's box less pad on each side. At
    // 350×150: band ≈ 50, pad ≈ 10.6, giving a button at about (98.1, 105.6), 153.8 wide and 28.8
    // high.
    const auto band = 0.333f * h;
    const auto pad = 0.2118543f * band;
    // A button centred horizontally whose unpadded box is centred in the bottom 40 %.
    setButtonArea (0, { 0.25f * w + pad, 0.8f * h - 0.5f * band + pad, juce::jmax (0.0f, 0.5f * w - 2.0f * pad),
                        juce::jmax (0.0f, band - 2.0f * pad) });
}

void DeviceInUseDialog::paintMessage (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Text size follows the button height, so the message and the button scale together.
    const auto buttonHeight = getButtonArea (0).getHeight();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (Fonts::regular (0.45f * buttonHeight));
    const juce::Rectangle<int> box ((int) (0.05f * w), (int) (0.075f * h), (int) (0.9f * w), (int) (h - 0.075f * h - buttonHeight));
    // The box ends above the button and is moved up a further tenth of the height. The text takes
    // at most four lines and shrinks to fit.
    g.drawFittedText (message, box.translated (0, -(int) (0.1f * h)), juce::Justification::centred, 4);
}

void DeviceInUseDialog::paintButton (juce::Graphics& g, int, juce::Rectangle<float> area, bool hovered, const juce::String& text)
{
    const auto corner = 0.15f * area.getHeight();
    // Hovering changes the fill from control to accent and raises the label's alpha from 0xb3 to
    // full.
    g.setColour (hovered ? Palette::accent : Palette::control);
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (area, corner, 0.008f * (float) getHeight());
    g.setColour (juce::Colours::white.withAlpha (hovered ? (juce::uint8) 0xff : (juce::uint8) 0xb3));
    g.setFont (Fonts::regular (0.45f * area.getHeight()));
    g.drawText (text, area, juce::Justification::centred, false);
}

void DeviceInUseDialog::show (juce::Component* centreAround)
{
    runModal (std::make_unique<DeviceInUseDialog>(), title, centreAround, Palette::background);
}
