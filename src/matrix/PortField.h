#pragma once

#include "matrix/MatrixModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A row's output port: a box showing the port number, whose list of ports "1" … "32" opens
    (and closes) with the right mouse button only, so a stray left click while setting up
    cells never changes where a part plays. Choosing a port sets the row's port in the model;
    the box shows the model's port. Message thread. */
class PortField : public juce::ComboBox
{
public:
    PortField (MatrixModel& matrix, int row);

    const int row;

    /** Shows the model's port, without notification. */
    void showPort();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

private:
    MatrixModel& matrix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PortField)
};
