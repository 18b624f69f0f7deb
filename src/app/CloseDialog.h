#pragma once

#include "app/YesNoDialog.h"

/** The "Do you really want to quit?" question. */
class CloseDialog : public YesNoDialog
{
protected:
    void paintMessage (juce::Graphics&) override;
};
