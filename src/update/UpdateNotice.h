#pragma once

#include "update/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Update available" notice of the menu bar: nothing while the program is up to date;
    otherwise an accent box with the words, which opens the updates page when clicked.
    Message thread. */
class UpdateNotice : public juce::Component
{
public:
    explicit UpdateNotice (UpdateChecker& checker);
    ~UpdateNotice() override;

    /** Opens a page in the browser; replaceable for tests. */
    std::function<void (const juce::URL&)> openPage;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    UpdateChecker& checker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNotice)
};
