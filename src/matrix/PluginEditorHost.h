#pragma once

#include "matrix/MatrixModel.h"
#include "matrix/PluginBackgroundOverlay.h"
#include "matrix/PluginContainer.h"
#include "matrix/PluginSlotView.h"
#include "plugins/PluginEditor.h"

#include <memory>
#include <vector>

/** Opens and closes plugin editors. At most one is open: the host makes the slot's editor
    (PluginEditors::create) and shows it in the container, a dimming overlay covers the rest
    of the window, and the slot is marked. A click on the overlay, the editor's close button
    or a matrix clear closes it: the editor is destroyed, the plugin stays in its slot.

    When the plugin goes while its editor is open (a preset load replaced it), its editor
    goes with it at once and the overlay stays until it is clicked. Message thread. */
class PluginEditorHost : private RowPlugin::Listener
{
public:
    /** The overlay goes into overlayParent (the main content), the editor into container. */
    PluginEditorHost (MatrixModel& matrix, juce::Component& overlayParent, PluginContainer& container);
    ~PluginEditorHost() override;

    /** Lets a slot view open its editor through this host. */
    void addField (PluginSlotView& field);

    void openEditor (PluginSlotView& field);
    void closeEditor();

    bool isEditorOpen() const noexcept { return overlay != nullptr; }
    PluginBackgroundOverlay* getOverlay() const noexcept { return overlay.get(); }
    /** The open editor; nullptr when none is open, or once its plugin has gone. */
    PluginEditor* getEditor() const noexcept { return editor.get(); }

private:
    void pluginSettingsChanged() override;
    void pluginGoing() override;
    /** Takes the editor out of the container and destroys it. */
    void dropEditor();

    MatrixModel& matrix;
    juce::Component& overlayParent;
    PluginContainer& container;
    std::vector<juce::Component::SafePointer<PluginSlotView>> fields;
    std::unique_ptr<PluginBackgroundOverlay> overlay;
    std::unique_ptr<PluginEditor> editor;
    RowPlugin* editedPlugin = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (PluginEditorHost)
};
