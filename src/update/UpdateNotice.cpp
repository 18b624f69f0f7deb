#include "update/UpdateNotice.h"

#include "looks/Palette.h"

UpdateNotice::UpdateNotice (UpdateChecker& c) : checker (c)
{
    setName ("UpdateNotice");
    openPage = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };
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
    g.fillAll (Palette::accent);
    g.setColour (juce::Colours::white);
    g.setFont (Fonts::regular (0.8f * (float) getHeight()));
    g.drawText ("Update available", getLocalBounds(), juce::Justification::centred, false);
}

void UpdateNotice::mouseUp (const juce::MouseEvent&)
{
    if (! checker.isUpToDate() && openPage != nullptr)
        openPage (checker.getUpdatesPage());
}
