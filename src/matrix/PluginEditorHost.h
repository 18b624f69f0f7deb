#pragma once

#include "matrix/MatrixModel.h"
#include "matrix/PluginBackgroundOverlay.h"
#include "matrix/PluginContainer.h"
#include "matrix/PluginSlotView.h"

#include <memory>
#include <vector>

/** Opens and closes plugin editors. At most one is open: the plugin is shown in the
    container, a dimming overlay covers the rest of the window, and its slot is marked.
    A click on the overlay, the editor's close button or a matrix clear closes it; the
    plugin stays in its slot. Message thread. */
class PluginEditorHost
{
public:
    /** The overlay goes into overlayParent (the main content), the editor into container. */
    PluginEditorHost (MatrixModel& matrix, juce::Component& overlayParent, PluginContainer& container);
    ~PluginEditorHost();

    /** Lets a slot view open its editor through this host. */
    void addField (PluginSlotView& field);

    void openEditor (PluginSlotView& field);
    void closeEditor();

    bool isEditorOpen() const noexcept { return overlay != nullptr; }
    PluginBackgroundOverlay* getOverlay() const noexcept { return overlay.get(); }

private:
    MatrixModel& matrix;
    juce::Component& overlayParent;
    PluginContainer& container;
    std::vector<juce::Component::SafePointer<PluginSlotView>> fields;
    std::unique_ptr<PluginBackgroundOverlay> overlay;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (PluginEditorHost)
};
