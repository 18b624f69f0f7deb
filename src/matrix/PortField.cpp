/*
 * A port box that opens only with the right button and whose item ids are the port numbers. It
 * writes choices to the model and reads the model back quietly.
 */
#include "matrix/PortField.h"

PortField::PortField (MatrixModel& m, int r) : row (r), matrix (m)
{
    setName ("PortField");
    for (int port = 1; port <= MatrixModel::numRows; ++port)
        addItem (juce::String (port), port);
    onChange = [this]
    {
        if (getSelectedId() != 0)
            matrix.setPort (row, getSelectedId());
    };
    showPort();
}

void PortField::showPort()
{
    setSelectedId (matrix.getPort (row), juce::dontSendNotification);
}

void PortField::mouseDown (const juce::MouseEvent& e)
{
    // Left clicks never reach the ComboBox base, so only this toggle opens the list.
    if (!e.mods.isRightButtonDown() || !isEnabled())
        return;
    if (isPopupActive())
        hidePopup();
    else
        showPopup();
}
