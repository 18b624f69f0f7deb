#include "matrix/PluginContainer.h"

#include "plugins/OnLoad.h"
#include "plugins/Repeater.h"
#include "plugins/Transposer.h"

PluginContainer::PluginContainer()
{
    setName ("PluginMovementContainer");
    setInterceptsMouseClicks (false, true);
}

float PluginContainer::widthPerHeight (const Plugin& plugin)
{
    if (plugin.typeName == Transposer::typeNameText)
        return 1.63f;
    if (plugin.typeName == Repeater::typeNameText)
        return 1.2f;
    return 1.5f;
}

void PluginContainer::show (Plugin& plugin)
{
    addAndMakeVisible (plugin);
    resized();
}

bool PluginContainer::remove (Plugin* plugin)
{
    if (plugin == nullptr || getIndexOfChildComponent (plugin) < 0)
        return false;
    removeChildComponent (plugin);
    return true;
}

void PluginContainer::resized()
{
    const auto area = getLocalBounds().toFloat();
    for (auto* child : getChildren())
    {
        if (auto* plugin = dynamic_cast<Plugin*> (child))
        {
            const auto ratio = widthPerHeight (*plugin);
            const auto height = juce::jmin (area.getHeight(), area.getWidth() / ratio);
            plugin->setBounds (area.withSizeKeepingCentre (ratio * height, height).toNearestInt());
        }
    }
}
