/*
 * Shows one or more editors centred in its bounds, each as large as fits at its own
 * width-to-height ratio; other children are not laid out.
 */
#include "matrix/PluginContainer.h"

PluginContainer::PluginContainer()
{
    setName ("PluginMovementContainer");
    // Clicks on the empty area pass through, while the editor still receives its own.
    setInterceptsMouseClicks (false, true);
}

void PluginContainer::show (PluginEditor& editor)
{
    addAndMakeVisible (editor);
    resized();
}

bool PluginContainer::remove (PluginEditor* editor)
{
    // Null pointers and editors that are not children report false.
    if (editor == nullptr || getIndexOfChildComponent (editor) < 0)
        return false;
    removeChildComponent (editor);
    return true;
}

void PluginContainer::resized()
{
    const auto area = getLocalBounds().toFloat();
    for (auto* child : getChildren())
    {
        if (auto* editor = dynamic_cast<PluginEditor*> (child))
        {
            const auto ratio = editor->widthPerHeight;
            // The height fits both limits: in an 800x400 area, ratio 1.5 gives 600x400, and ratio
            // 3 gives 800x267.
            const auto height = juce::jmin (area.getHeight(), area.getWidth() / ratio);
            editor->setBounds (area.withSizeKeepingCentre (ratio * height, height).toNearestInt());
        }
    }
}
