#include "app/MainComponent.h"

#include "app/TonoraColour.h"

MainComponent::MainComponent()
{
    setName ("MainComponent");
    coverMask.setAlwaysOnTop (true);
    addChildComponent (coverMask);
    setSize (960, 568);
}

MainComponent::~MainComponent() = default;

void MainComponent::setCoverMaskVisible (bool visible)
{
    coverMask.setVisible (visible);
    resized();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff13161a));
}

void MainComponent::resized()
{
    if (! limitsSet)
    {
        if (getParentComponent() == nullptr)
        {
            juce::Component::SafePointer<MainComponent> safe (this);
            juce::Timer::callAfterDelay (10, [safe] {
                if (safe != nullptr)
                    safe->resized();
            });
            return;
        }
        if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        {
            // A window without a constrainer of its own gets the default one, so the
            // limits hold in every case.
            if (auto* constrainer = window->getConstrainer())
                constrainer->setSizeLimits (960, 568, 4000, 4000);
            else
                window->setResizeLimits (960, 568, 4000, 4000);
            limitsSet = true;
        }
    }

    coverMask.setBounds (getLocalBounds());
    repaint();
}
