#include "matrix/PluginEditorHost.h"

#include "plugins/Repeater.h"

PluginEditorHost::PluginEditorHost (MatrixModel& m, juce::Component& parent, PluginContainer& c)
    : matrix (m), overlayParent (parent), container (c)
{
    matrix.closePluginEditor = [this] { closeEditor(); };
}

PluginEditorHost::~PluginEditorHost()
{
    closeEditor();
    matrix.closePluginEditor = nullptr;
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

    if (auto* repeater = dynamic_cast<Repeater*> (plugin))
        repeater->refreshPresetList();

    for (auto& f : fields)
    {
        if (f != nullptr)
        {
            f->isBeingEdited = f == &field;
            f->repaint();
        }
    }

    overlay = std::make_unique<PluginBackgroundOverlay> (plugin);
    overlay->onMouseUp = [this] { closeEditor(); };
    overlay->setBounds (overlayParent.getLocalBounds());
    overlayParent.addAndMakeVisible (*overlay);
    container.show (*plugin);
    container.toFront (false);

    // The plugin outlives this host when the window goes before the matrix does.
    std::weak_ptr<bool> hostAlive = alive;
    plugin->onClose = [this, hostAlive] {
        if (! hostAlive.expired())
            closeEditor();
    };

    overlayParent.resized();
    container.resized();
    plugin->resized();

    if (matrix.onStateChanged != nullptr)
        matrix.onStateChanged();
    auto& model = matrix;
    juce::Timer::callAfterDelay (10, [hostAlive, &model] {
        if (! hostAlive.expired() && model.onStateChanged != nullptr)
            model.onStateChanged();
    });
}

void PluginEditorHost::closeEditor()
{
    if (overlay != nullptr)
    {
        container.remove (overlay->getPlugin());
        // Moved out first: closing may have been asked for from the overlay's own mouse-up.
        auto closing = std::move (overlay);
        closing.reset();
    }

    for (auto& f : fields)
    {
        if (f != nullptr)
        {
            f->isBeingEdited = false;
            f->repaint();
        }
    }
}
