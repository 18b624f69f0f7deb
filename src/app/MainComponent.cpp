#include "app/MainComponent.h"

#include "looks/Palette.h"

MainComponent::MainComponent()
{
    setName ("MainComponent");
    setSize (960, 568);

    bypassOverlay.setAlwaysOnTop (true);
    bypassOverlay.onMouseUp = [this] (const juce::MouseEvent&) { core.switches.setBypass (false); };
    addChildComponent (bypassOverlay);

    offOverlay.setAlwaysOnTop (true);
    offOverlay.onMouseUp = [this] (const juce::MouseEvent&) { core.switches.setPower (true); };
    addChildComponent (offOverlay);

    coverMask.setAlwaysOnTop (true);
    addChildComponent (coverMask);

    PartivoxCore::ViewHooks hooks;
    hooks.onSwitchesChanged = [this] (bool powerOn, bool bypassOn) { showSwitchState (powerOn, bypassOn); };
    hooks.getWindowSize = [this] { return getBounds(); };
    hooks.setCurrentWindowSize = [this] (float x, float y) { setCurrentWindowSize (x, y); };
    core.finishStart (std::move (hooks));
}

MainComponent::~MainComponent() = default;

juce::Rectangle<int> MainComponent::getDisplayArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (auto* main = displays.getPrimaryDisplay())
        return main->userArea;
    return { 0, 0, 1440, 900 };
}

void MainComponent::setCurrentWindowSize (float fractionX, float fractionY)
{
    if (fractionX <= 0.0f || fractionY <= 0.0f)
        return;
    const auto area = getDisplayArea();
    setSize ((int) (fractionX * (float) area.getWidth()), (int) (fractionY * (float) area.getHeight()));
}

void MainComponent::showSwitchState (bool powerOn, bool bypassOn)
{
    // The off overlay covers everything; the bypass overlay lies under it and shows only
    // while power is on.
    offOverlay.setVisible (! powerOn);
    bypassOverlay.setVisible (bypassOn && powerOn);
    resized();
}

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

    // The bands follow the matrix zoom: the menu bar above and the keyboard below stay
    // uncovered by the bypass overlay.
    const auto z = SettingsModel::zoomFactorFor (core.settings.getZoom());
    const auto usableHeight = (double) getDisplayArea().getHeight();
    const auto menuBarHeight = juce::jmin ((int) (z * usableHeight * 1.37), getHeight());
    const auto remaining = getHeight() - menuBarHeight;
    const auto keyboardHeight = juce::jmin ((int) (z * usableHeight * 1.4), remaining);
    const auto keyboardTop = menuBarHeight + remaining - keyboardHeight;

    bypassOverlay.setBounds (juce::Rectangle<int>::leftTopRightBottom (0, menuBarHeight, getWidth(), keyboardTop));
    offOverlay.setBounds (getLocalBounds());
    coverMask.setBounds (getLocalBounds());
    repaint();
}
