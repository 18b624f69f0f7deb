/*
 * Opens the list on press, not release, when enabled.
 */
#include "plugins/NoteNameBox.h"

void NoteNameBox::mouseDown (const juce::MouseEvent&)
{
    if (isEnabled())
        showPopup();
}
