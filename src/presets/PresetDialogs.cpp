/*
 * Supplies the preset manager's dialogs: the two yes/no questions drawn as two centred lines, and
 * the install function that fills the manager's hooks with system file choosers and those
 * questions. Each hook builds its dialog only when the manager calls it. The window component is
 * held through a safe pointer, so a hook called after the component is gone centres on the screen
 * instead.
 */
#include "presets/PresetDialogs.h"

#include "looks/Palette.h"
#include "presets/PresetManager.h"

TwoLineQuestion::TwoLineQuestion (juce::String first, juce::String second)
    : firstLine (std::move (first)), secondLine (std::move (second))
{
    setSize (300, 150);
}

void TwoLineQuestion::paintQuestion (juce::Graphics& g)
{
    // The text sits above the No button, inset 8 pixels on each side; each line is half the Yes
    // button's height, never below one pixel.
    const auto textArea = getLocalBounds().withBottom ((int) getNoArea().getY()).reduced (8, 0).toFloat();
    const auto lineHeight = juce::jmax (1.0f, getYesArea().getHeight() * 0.5f);
    g.setColour (juce::Colours::white);
    g.setFont (Fonts::regular (lineHeight));
    auto lines = textArea.withSizeKeepingCentre (textArea.getWidth(), lineHeight * 2.6f);
    g.drawFittedText (firstLine, lines.removeFromTop (lineHeight * 1.3f).toNearestInt(), juce::Justification::centred, 1);
    g.drawFittedText (secondLine, lines.toNearestInt(), juce::Justification::centred, 1);
}

NewPresetDialog::NewPresetDialog() : TwoLineQuestion ("Create a new, empty preset?", "Unsaved changes will be lost!") {}

SaveOverwriteDialog::SaveOverwriteDialog (const juce::String& fileName)
    : TwoLineQuestion ("Do you really want to overwrite", fileName + " ?")
{
}

namespace PresetDialogs
{
namespace
{
/** The chooser being shown; the system's chooser must outlive its own modal loop. */
std::unique_ptr<juce::FileChooser> activeChooser;

juce::File choose (const juce::String& title, bool forSaving)
{
    // The chooser starts in the presets folder and lists only XML files; it lives in the static
    // until its blocking browse returns.
    activeChooser = std::make_unique<juce::FileChooser> (title, PresetManager::getPresetsFolder(), "*.xml");
    // Saving passes true so the system chooser warns before overwriting an existing file.
    const bool chosen = forSaving ? activeChooser->browseForFileToSave (true) : activeChooser->browseForFileToOpen();
    const auto result = chosen ? activeChooser->getResult() : juce::File();
    activeChooser.reset();
    return result;
}
} // namespace

void install (PresetManager& manager, juce::Component* centreAround)
{
    // Captured by value in each lambda; once the component is deleted it yields nullptr.
    juce::Component::SafePointer<juce::Component> centre (centreAround);
    manager.chooseFileToOpen = [] { return choose ("Load Preset...", false); };
    manager.chooseFileToSave = [] { return choose ("Save Preset As...", true); };
    manager.confirmNew = [centre] { return YesNoDialog::ask (std::make_unique<NewPresetDialog>(), "Create new?", centre.getComponent()); };
    manager.confirmOverwrite = [centre] (const juce::String& fileName) {
        return YesNoDialog::ask (std::make_unique<SaveOverwriteDialog> (fileName), "Overwrite File?", centre.getComponent());
    };
    manager.onWriteFailed = [centre] (const juce::String& problem) {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not saved", problem, "OK",
                                                centre.getComponent());
    };
}
} // namespace PresetDialogs
