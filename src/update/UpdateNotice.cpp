/*
 * A menu-bar component that paints the update notice and opens the updates page on a click, only
 * while the checker reports a newer version.
 */
#include "update/UpdateNotice.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

UpdateNotice::UpdateNotice (UpdateChecker& c) : checker (c)
{
    setName ("UpdateNotice");
    openPage = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };
    // Repaints itself and its parent once the check ends. The destructor clears the hook so the
    // checker never calls a destroyed notice.
    checker.onFinished = [this] {
        repaint();
        if (auto* parent = getParentComponent())
            parent->repaint();
    };
}

UpdateNotice::~UpdateNotice()
{
    checker.onFinished = nullptr;
}

void UpdateNotice::paint (juce::Graphics& g)
{
    if (checker.isUpToDate())
        return;
    LookPainting::drawNotice (g, getLocalBounds(), Palette::accent, "Update available");
}

void UpdateNotice::mouseUp (const juce::MouseEvent&)
{
    if (! checker.isUpToDate() && openPage != nullptr)
        openPage (checker.getUpdatesPage());
}
