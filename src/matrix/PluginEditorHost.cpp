/*
 * Keeps at most one plugin editor open. openEditor builds the editor for a slot's plugin, marks
 * only that slot view, lays a dimming overlay over the parent, shows the editor in the container
 * and listens to the plugin. closeEditor undoes all of this; it is reached from the overlay's
 * mouse-up, the editor's onClose and the model's closePluginEditor hook. When the plugin goes,
 * pluginGoing drops only the editor and leaves the overlay in place.
 */
#include "matrix/PluginEditorHost.h"

#include "plugins/PluginEditors.h"

PluginEditorHost::PluginEditorHost (MatrixModel& m, juce::Component& parent, PluginContainer& c) :
    matrix (m), overlayParent (parent), container (c)
{
    // Installed here and cleared in the destructor, so the model's clear() reaches only a living
    // host.
    matrix.closePluginEditor = [this] { closeEditor(); };
}

PluginEditorHost::~PluginEditorHost()
{
    closeEditor();
    matrix.closePluginEditor = nullptr;
    // Slot views may outlive the host, so their callback is cleared; SafePointer turns deleted
    // views into nullptr.
    for (auto& field : fields)
        if (field != nullptr)
            field->onEditRequested = nullptr;
}

void PluginEditorHost::addField (PluginSlotView& field)
{
    fields.emplace_back (&field);
    field.onEditRequested = [this] (PluginSlotView& f) { openEditor (f); };
}

void PluginEditorHost::openEditor (PluginSlotView& field)
{
    auto* plugin = field.getPlugin();
    if (plugin == nullptr)
        return;

    // One editor at a time: a second request replaces the first.
    if (overlay != nullptr)
        closeEditor();

    auto newEditor = PluginEditors::create (*plugin);
    // When no editor exists for this plugin, any previous editor is already closed and nothing
    // opens.
    if (newEditor == nullptr)
        return;

    for (auto& f : fields)
    {
        if (f != nullptr)
        {
            // Only the requesting view is marked; every other view is unmarked.
            f->isBeingEdited = f == &field;
            f->repaint();
        }
    }

    overlay = std::make_unique<PluginBackgroundOverlay>();
    overlay->onMouseUp = [this] { closeEditor(); };
    overlay->setBounds (overlayParent.getLocalBounds());
    overlayParent.addAndMakeVisible (*overlay);

    editor = std::move (newEditor);
    editedPlugin = plugin;
    editedPlugin->addListener (this);
    editor->onClose = [this] { closeEditor(); };
    container.show (*editor);
    container.toFront (false);

    // The overlay, container and editor are laid out again now that the new children are in place.
    overlayParent.resized();
    container.resized();
    editor->resized();

    if (matrix.onStateChanged != nullptr)
        matrix.onStateChanged();
    // onStateChanged runs now and again about 10 ms later; the delayed call checks hostAlive, so
    // it does nothing once the host is destroyed.
    std::weak_ptr<bool> hostAlive = alive;
    auto& model = matrix;
    juce::Timer::callAfterDelay (10, [hostAlive, &model] {
        if (! hostAlive.expired() && model.onStateChanged != nullptr)
            model.onStateChanged();
    });
}

void PluginEditorHost::pluginSettingsChanged()
{
    if (matrix.onPluginSettingsChanged != nullptr)
        matrix.onPluginSettingsChanged();
}

void PluginEditorHost::dropEditor()
{
    if (editedPlugin != nullptr)
    {
        // The listener is removed before the pointer is cleared, so the plugin stops reporting to
        // this host.
        editedPlugin->removeListener (this);
        editedPlugin = nullptr;
    }
    if (editor != nullptr)
    {
        container.remove (editor.get());
        // Moved out first: closing may have been asked for from the editor's own close button.
        auto closing = std::move (editor);
        closing.reset();
    }
}

void PluginEditorHost::closeEditor()
{
    dropEditor();
    if (overlay != nullptr)
    {
        // Moved out first: closing may have been asked for from the overlay's own mouse-up.
        auto closing = std::move (overlay);
        closing.reset();
    }

    // Every slot view is unmarked, including after an editor was already dropped by pluginGoing.
    for (auto& f : fields)
    {
        if (f != nullptr)
        {
            f->isBeingEdited = false;
            f->repaint();
        }
    }
}

void PluginEditorHost::pluginGoing()
{
    dropEditor();
}
