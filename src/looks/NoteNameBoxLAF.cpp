/*
 * Paints the OnLoad note and value boxes itself: a rounded face in the note-box colour, then the
 * box's text centred in a bold font at 0.6 of the box height. The built-in label gets no size, so
 * the text is not drawn twice.
 */
#include "looks/NoteNameBoxLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

void NoteNameBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto face = juce::Rectangle<int> (width, height).toFloat().reduced (1.0f);
    // A disabled box has its face alpha halved.
    LookPainting::fillRounded (g, face, 0.2f * face.getHeight(), Palette::noteBox.withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.5f));

    const auto text = box.getText();
    if (text.isEmpty())
        return;
    g.setColour (box.isEnabled() ? juce::Colours::white : Palette::disabledText.withMultipliedAlpha (0.6f));
    g.setFont (getComboBoxFont (box));
    // The text is inset on each side by 0.15 of the face height; for example, a face 22 high
    // leaves 3.3 per side, and longer text is truncated.
    g.drawText (text, face.reduced (0.15f * face.getHeight(), 0.0f), juce::Justification::centred, true);
}

juce::Font NoteNameBoxLAF::getComboBoxFont (juce::ComboBox& box)
{
    return Fonts::bold (0.6f * (float) box.getHeight());
}

void NoteNameBoxLAF::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    LookPainting::hideComboBoxLabel (label);
}
