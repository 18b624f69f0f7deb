/*
 * Paints the quit question in white, centred a little above the middle of the dialog.
 */
#include "app/QuitDialog.h"

#include "looks/Palette.h"

void QuitDialog::paintQuestion (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (Fonts::regular (getYesArea().getHeight() * 0.5f));
    auto questionArea = getLocalBounds();
    // Moving the top up by about 15% of the height raises the centred text by half that: a
    // 300-pixel dialog moves it about 22 pixels.
    questionArea.setTop (questionArea.getY() - (int) (0.1530652 * getHeight()));
    g.drawText ("Do you really want to quit Partivox?", questionArea, juce::Justification::centred, false);
}
