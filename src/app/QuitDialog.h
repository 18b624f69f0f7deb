#pragma once

#include "looks/YesNoDialog.h"

/** The "Do you really want to quit?" question. */
class QuitDialog : public YesNoDialog
{
protected:
    void paintQuestion (juce::Graphics&) override;
};
