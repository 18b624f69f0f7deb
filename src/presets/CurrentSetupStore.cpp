/*
 * Reads and writes the current set-up file through the preset manager and the slot hooks, and
 * batches changes with a ticker. changed() marks the set-up and starts the ticker if it is idle.
 * Each tick writes when something is marked, and the first tick that finds nothing stops the
 * ticker.
 */
#include "presets/CurrentSetupStore.h"

#include "files/AtomicFile.h"
#include "files/DataFolder.h"
#include "files/SafeXml.h"
#include "presets/GlobalSaveIds.h"
#include "presets/PresetDocument.h"

#include <iostream>

CurrentSetupStore::CurrentSetupStore (PresetManager& p, Hooks h) : presets (p), hooks (std::move (h)) {}

CurrentSetupStore::~CurrentSetupStore()
{
    flush();
}

juce::File CurrentSetupStore::getFile() { return DataFolder::get().getChildFile ("CurrentSetup.xml"); }

bool CurrentSetupStore::load()
{
    using namespace CurrentSetupIds;
    const auto xml = SafeXml::load (getFile());
    // A usable file has the root tag and exactly one child element, the preset state tree.
    if (xml == nullptr || ! xml->hasTagName (root.toString()) || xml->getNumChildElements() != 1)
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    presets.restoreState (tree.getChild (0), tree.getProperty (presetPath).toString());
    // Only a non-negative slot is selected, and only through the hook, which selects without
    // loading.
    const auto slot = PresetDocument::parseInt (tree.getProperty (selectedSlot).toString());
    if (slot >= 0 && hooks.selectSlot != nullptr)
        hooks.selectSlot (slot);
    // What was just read need not be written again.
    pending = false;
    return true;
}

void CurrentSetupStore::changed()
{
    pending = true;
    if (! delayRunning)
    {
        delayRunning = true;
        delay.start();
    }
}

void CurrentSetupStore::flush()
{
    if (pending)
        write();
}

// Example: changes at 0 ms and 300 ms give one write at the first tick; the next tick finds
// nothing pending and stops the ticker.
void CurrentSetupStore::tick()
{
    if (pending)
    {
        write();
        return;
    }
    // Nothing changed for a whole interval.
    delay.stop();
    delayRunning = false;
}

void CurrentSetupStore::write()
{
    using namespace CurrentSetupIds;
    pending = false;
    juce::ValueTree tree (root);
    tree.setProperty (selectedSlot, hooks.getSelectedSlot != nullptr ? hooks.getSelectedSlot() : -1, nullptr);
    tree.setProperty (presetPath, presets.getCurrentPath(), nullptr);
    tree.appendChild (presets.getStateTree(), nullptr);

    const auto file = getFile();
    file.getParentDirectory().createDirectory();
    saveFailures.follow (AtomicFile::save (file, PresetDocument::toXmlText (tree)));
}
