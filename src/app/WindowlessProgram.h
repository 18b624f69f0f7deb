#pragma once

#include "app/PartivoxCore.h"
#include "update/UpdateChecker.h"

/** The whole program without a window, for a machine in a rack driven by the tablet or the
    browser remote: the core, built so that it asks no display for anything, and the update
    check, whose finding goes to standard output. Its settings are read and saved as in a
    windowed run; the window sizes kept there stay as the last windowed run left them.
    Message thread. */
class WindowlessProgram
{
public:
    /** An empty `updateSite` checks nothing. */
    WindowlessProgram (PartivoxCore::Options options, juce::URL updateSite);
    ~WindowlessProgram();

    PartivoxCore& getCore() noexcept { return core; }

private:
    static PartivoxCore::Options withoutDisplay (PartivoxCore::Options options);

    PartivoxCore core;
    UpdateChecker updateChecker;

    JUCE_DECLARE_NON_COPYABLE (WindowlessProgram)
};
