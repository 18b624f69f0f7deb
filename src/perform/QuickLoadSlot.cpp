/*
 * Holds one quick-load slot's state: its preset path, the selected and waiting marks, and the
 * name, description and instrument texts. The texts come from a preset summary read through the
 * installed services. Loads go through the services, or only mark the slot waiting while notes are
 * held. The menu commands and rename change the slot and then report through the callbacks:
 * onChanged for the view, onSlotsSync and onSelectionSync for the owner, and onSelected, onWaiting
 * and onRenamed for specific events. Only the waiting mark is atomic, because it is read off the
 * message thread.
 */
#include "perform/QuickLoadSlot.h"

#include "files/AtomicFile.h"

QuickLoadSlot::QuickLoadSlot (QuickLoadServices& s, const HeldNotes& k, int index)
    : services (s),
      keyboard (k),
      slotIndex (index)
{}

bool QuickLoadSlot::hasPreset() const
{
    // An empty string, a relative path, a missing file or a folder all count as empty. The check
    // runs on every call, so a file removed on disk makes the slot empty without any notification.
    return presetFile.isNotEmpty() && juce::File::isAbsolutePath (presetFile) && juce::File (presetFile).existsAsFile();
}

void QuickLoadSlot::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        changed();
    }
}

void QuickLoadSlot::setWaiting (bool shouldWait)
{
    // exchange() returns the old value, so onChanged fires only on a real change, and the write
    // stays atomic for the engine's readers.
    if (waiting.exchange (shouldWait) != shouldWait)
        changed();
}

void QuickLoadSlot::requestLoad()
{
    if (! hasPreset())
        return;

    // While notes are held the slot is only marked waiting and reported; nothing is loaded here.
    if (keyboard.areNotesHeld())
    {
        setWaiting (true);
        if (onWaiting != nullptr)
            onWaiting (*this);
        if (onSelectionSync != nullptr)
            onSelectionSync();
        changed();
        return;
    }

    // With no notes held, a slot already marked waiting is left as it is, and nothing loads.
    if (isWaiting())
        return;

    // An uninstalled loadPreset counts as a failed load.
    const auto loaded = services.loadPreset != nullptr && services.loadPreset (juce::File (presetFile));

    // This load replaces whatever waited, so the waiting mark goes before the selection
    // is reported: the one selection message then tells the final state.
    if (onWaiting != nullptr)
        onWaiting (*this);

    // Listeners hear onSelected on success. On failure they get onSelectionSync instead, so they
    // can read the unchanged state again.
    if (loaded)
    {
        if (onSelected != nullptr)
            onSelected (*this);
    }
    else if (onSelectionSync != nullptr)
    {
        onSelectionSync();
    }
}

void QuickLoadSlot::setPresetFile (const juce::File& file)
{
    // The path is set first, so both texts are rebuilt from the new file. onSlotsSync is called
    // before the view hears onChanged.
    assign (file);
    updateDescription();
    updateInstruments();
    if (onSlotsSync != nullptr)
        onSlotsSync();
    changed();
}

std::optional<PresetSummary> QuickLoadSlot::readSummary() const
{
    if (! hasPreset() || services.readSummary == nullptr)
        return std::nullopt;

    return services.readSummary (juce::File (presetFile));
}

juce::String QuickLoadSlot::describe (int numActiveVoices, bool lowerSplitActive, bool upperSplitActive)
{
    const juce::String prefix (lowerSplitActive ? "L | " : "| ");
    const juce::String suffix (upperSplitActive ? " | M" : " |");
    // For example, 3 voices with both splits active give "L | 3 | M", and 8 voices with neither
    // give "| 8 |". The result is cut to 20 characters.
    return (prefix + juce::String (numActiveVoices) + suffix).substring (0, maxDescriptionLength);
}

void QuickLoadSlot::updateDescription()
{
    descriptionText.clear();

    // A slot with no readable summary shows an empty description.
    if (const auto summary = readSummary())
        descriptionText = describe (summary->numActiveVoices, summary->lowerSplitActive, summary->upperSplitActive);
}

void QuickLoadSlot::updateInstruments()
{
    instrumentText.clear();

    if (const auto summary = readSummary())
    {
        // Empty names are skipped, and ", " goes only between kept names: {"Piano", "", "Strings"}
        // gives "Piano, Strings".
        for (const auto& instrument : summary->instrumentNames)
        {
            if (instrument.isEmpty())
                continue;
            if (instrumentText.isNotEmpty())
                instrumentText << ", ";
            instrumentText << instrument.substring (0, maxInstrumentNameLength);
        }
    }
}

void QuickLoadSlot::handleMenuItem (int itemIndex)
{
    // Indices other than the three items are ignored.
    switch (itemIndex)
    {
        case assignExistingItem:
            assignExistingPreset();
            break;
        case createNewItem:
            createNewPreset();
            break;
        case clearSlotItem:
            clearSlot();
            break;
        default:
            break;
    }
}

void QuickLoadSlot::assignExistingPreset()
{
    const auto file = services.chooseAndLoadPreset != nullptr ? services.chooseAndLoadPreset() : juce::File();

    // The chosen file is kept only if it exists and onSelected is installed. The texts and syncs
    // are refreshed in either case.
    if (file.existsAsFile() && onSelected != nullptr)
    {
        assign (file);
        onSelected (*this);
    }

    finishMenuCommand();
}

void QuickLoadSlot::createNewPreset()
{
    const auto file = services.saveNewPreset != nullptr ? services.saveNewPreset() : juce::File();

    // A cancelled dialog leaves the slot as it was.
    if (file == juce::File())
        return;

    // The path is stored even if the file is missing, in which case assign() leaves the name
    // empty.
    assign (file);

    if (file.existsAsFile() && onSelected != nullptr)
        onSelected (*this);

    finishMenuCommand();
}

void QuickLoadSlot::clearSlot()
{
    // Once the path is cleared, finishMenuCommand() finds no summary, so both texts become empty
    // too.
    presetFile.clear();
    nameText.clear();
    selected = false;
    // An empty slot has nothing to load once the keys come up.
    waiting = false;
    finishMenuCommand();
}

bool QuickLoadSlot::isPlainFileName (const juce::String& name)
{
    if (name.trim().isEmpty() || name == "." || name.contains ("..") || name.containsAnyOf ("/\\"))
        return false;

    // Each code point is checked, rejecting those below 0x20 and 0x7f.
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x20 || c == 0x7f)
            return false;
    }

    return true;
}

juce::String QuickLoadSlot::checkNewName (const juce::String& newName) const
{
    // The checks run from specific to general, so each name gets the most fitting message. "a/b"
    // gets the separator message even though isPlainFileName() would refuse it too.
    if (! hasPreset())
        return "The slot's preset file no longer exists.";
    if (newName.trim().isEmpty())
        return "A preset name cannot be empty.";
    if (newName.containsAnyOf ("/\\"))
        return "A preset name cannot contain \"/\" or \"\\\".";
    if (newName == "." || newName.contains (".."))
        return "A preset name cannot be \".\" or contain \"..\".";
    if (! isPlainFileName (newName))
        return "A preset name cannot contain control characters.";

    const juce::File oldFile (presetFile);
    // The new file keeps the old extension: renaming "Pad.xml" to "Lead" targets "Lead.xml" in the
    // same folder.
    const auto newFile = oldFile.getSiblingFile (newName + oldFile.getFileExtension());
    if (newFile == oldFile)
        return "The preset already has this name.";
    if (newFile.exists())
        return "A preset named \"" + newName + "\" already exists.";
    return {};
}

bool QuickLoadSlot::rename (const juce::String& newName, juce::String* whyRefused)
{
    // The reason is written only when the caller passed a place for it; the lambda always returns
    // false.
    const auto refuse = [whyRefused] (const juce::String& reason) {
        if (whyRefused != nullptr)
            *whyRefused = reason;
        return false;
    };

    if (const auto reason = checkNewName (newName); reason.isNotEmpty())
        return refuse (reason);

    const juce::File oldFile (presetFile);
    const auto newFile = oldFile.getSiblingFile (newName + oldFile.getFileExtension());

    // A second guard: even a name that passed checkNewName() must not lead out of the old file's
    // folder.
    if (newFile.getParentDirectory() != oldFile.getParentDirectory())
        return refuse ("A preset name cannot be a path.");

    // Never replaces a file that appeared at the new name meanwhile.
    if (! AtomicFile::moveWithoutReplacing (oldFile, newFile))
        return refuse ("The preset file could not be renamed.");

    // presetFile is not updated in this method; onRenamed receives both the old and the new file.
    if (onRenamed != nullptr)
        onRenamed (oldFile, newFile);
    if (onSelectionSync != nullptr)
        onSelectionSync();
    return true;
}

void QuickLoadSlot::assign (const juce::File& file)
{
    presetFile = file.getFullPathName();
    // hasPreset() reads the path just stored, so a missing file leaves the name empty.
    nameText = hasPreset() ? file.getFileNameWithoutExtension() : juce::String();
}

void QuickLoadSlot::finishMenuCommand()
{
    // The texts are rebuilt before onChanged, so the repaint shows them. The owner's syncs follow.
    updateInstruments();
    updateDescription();
    changed();
    if (onSlotsSync != nullptr)
        onSlotsSync();
    if (onSelectionSync != nullptr)
        onSelectionSync();
}

void QuickLoadSlot::changed()
{
    if (onChanged != nullptr)
        onChanged();
}
