/*
 * Draws a tick box and a name, and turns mouse releases into onClicked calls. setTicked only
 * repaints on a real change. clickableFraction limits clicks to the row's left part and decides
 * whether the wheel reaches the parent.
 */
#include "settings/CheckRow.h"

#include "looks/EmbeddedImages.h"
#include "looks/Palette.h"

CheckRow::CheckRow (juce::String name, float fraction) : itemName (std::move (name)), clickableFraction (fraction)
{
    setName (itemName);
}

void CheckRow::setTicked (bool shouldBeTicked)
{
    // Returning early on the same state lets the owner set the tick back after every model change
    // at no cost.
    if (ticked == shouldBeTicked)
        return;
    ticked = shouldBeTicked;
    repaint();
}

juce::Rectangle<float> CheckRow::getClickableArea() const
{
    // Example: a 400-pixel row with fraction 0.35 reacts on its left 140 pixels, full height.
    return getLocalBounds().toFloat().withWidth (clickableFraction * (float) getWidth());
}

void CheckRow::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The box is 0.55 of the row high, centred vertically, its centre 3.5 % in.
    const auto box = 0.55f * h;
    const juce::Rectangle<float> icon (0.035f * w - 0.5f * box, 0.5f * (h - box), box, box);
    EmbeddedImages::drawFitted (g, ticked ? EmbeddedImages::Id::checkboxSelectedGreen : EmbeddedImages::Id::checkbox, icon, 1.0f);

    g.setColour (ticked ? juce::Colours::white : Palette::dimText);
    g.setFont (Fonts::regular (0.66f * h));
    const auto textX = 0.06f * w;
    g.drawText (itemName, juce::Rectangle<float> (textX, 0.0f, w - textX, h), juce::Justification::centredLeft, true);
}

void CheckRow::mouseUp (const juce::MouseEvent& e)
{
    // Only the release point is tested, so a press that starts outside but ends inside still
    // counts.
    if (getClickableArea().contains (e.position) && onClicked != nullptr)
        onClicked();
}

void CheckRow::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Component's default passes the wheel to the parent; a partial row swallows it.
    if (clickableFraction >= 1.0f)
        juce::Component::mouseWheelMove (e, wheel);
}
