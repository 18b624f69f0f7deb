/*
 * Saves and restores the global settings file: input devices, loopback, humanizer and poly values,
 * zoom and window fractions, quick-load slots and the web remote. start() loads an existing file,
 * or on a first run places factory presets and writes one. finishStart() completes that start.
 * Device names that are not listed yet wait in awaitedInputNames until the input list shows them;
 * the list calls inputListChanged to trigger that check. A file that cannot be read is copied
 * aside once before the next save replaces it, and the settings then keep their current values.
 */
#include "presets/GlobalSettingsStore.h"

#include "files/AtomicFile.h"
#include "files/DataFolder.h"
#include "presets/GlobalSaveIds.h"
#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"
#include "files/SafeXml.h"

#include <iostream>

namespace
{
constexpr const char* fileName = "GlobalSave.xml";

// The hook is used first, then the primary display's user area; with neither, the empty rectangle
// makes save write back the fractions it read.
juce::Rectangle<int> displayArea (const GlobalSettingsStore::Hooks& hooks)
{
    if (hooks.getDisplayArea != nullptr)
        return hooks.getDisplayArea();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (auto* main = displays.getPrimaryDisplay())
        return main->userArea;
    return {};
}

// A missing property reads as an empty string, which number() turns into 0.
juce::String text (const juce::ValueTree& t, const juce::Identifier& id) { return t.getProperty (id).toString(); }
float number (const juce::ValueTree& t, const juce::Identifier& id) { return text (t, id).getFloatValue(); }
} // namespace

GlobalSettingsStore::GlobalSettingsStore (SettingsModel& s, InputDeviceListModel& i, Hooks h) : settings (s), inputs (i), hooks (std::move (h))
{
    // The listener added here is removed in the destructor, so inputListChanged never reaches a
    // destroyed store.
    inputs.addListener (this);
}

GlobalSettingsStore::~GlobalSettingsStore()
{
    inputs.removeListener (this);
}

juce::File GlobalSettingsStore::getFile() { return DataFolder::get().getChildFile (fileName); }
juce::File GlobalSettingsStore::getUnreadableCopyFile() { return DataFolder::get().getChildFile ("GlobalSave.unreadable.xml"); }

// Moves every absolute slot path under `from` to the same relative place under `to`. Example:
// /a/presets/x.xml with from /a and to /b becomes /b/presets/x.xml. Returns true when nothing
// needed writing or the write succeeded.
bool GlobalSettingsStore::rewriteSlotPaths (const juce::File& folder, const juce::File& from, const juce::File& to)
{
    const auto file = folder.getChildFile (fileName);
    if (! file.existsAsFile())
        return true;
    // A file that does not read is left as it is: the next start keeps it aside as usual.
    auto xml = SafeXml::load (file);
    if (xml == nullptr || ! xml->hasTagName (GlobalSaveIds::root.toString()))
        return true;
    auto* slots = xml->getChildByName (GlobalSaveIds::quickLoadPresets);
    if (slots == nullptr)
        return true;

    bool changed = false;
    for (int i = 0; i < slots->getNumAttributes(); ++i)
    {
        const auto path = slots->getAttributeValue (i);
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).isAChildOf (from))
            continue;
        const auto moved = to.getChildFile (juce::File (path).getRelativePathFrom (from));
        // An attribute that already exists is replaced in place, so the indices of the loop stay
        // valid.
        slots->setAttribute (juce::Identifier (slots->getAttributeName (i)), moved.getFullPathName());
        changed = true;
    }
    return ! changed || AtomicFile::write (file, xml->toString());
}

void GlobalSettingsStore::start()
{
    const auto file = getFile();
    // Leftovers of interrupted atomic writes are cleared before the file is looked at.
    AtomicFile::removeLeftovers (file.getParentDirectory());
    if (file.existsAsFile())
    {
        load();
        return;
    }

    firstRun = true;
    file.getParentDirectory().createDirectory();
    file.create();
    placeFactoryPresets();
    save();
}

// On a first run the settings are written once more and then read back, so the model and the slot
// hooks take their values from the file just written.
void GlobalSettingsStore::finishStart()
{
    if (firstRun)
        save();
    load();
}

// Fills slots in groups of four. The number parseInt reads from a file name chooses the group: 1
// starts at slot 0, 3 at slot 4, 4 at slot 8 and 5 at slot 12. Any other number keeps the previous
// group.
void GlobalSettingsStore::placeFactoryPresets()
{
    if (hooks.setSlotFile == nullptr || hooks.getNumSlots == nullptr)
        return;

    int group = 0;
    int countInGroup[4] = {};
    const auto files = PresetManager::getFactoryPresetsFolder().findChildFiles (juce::File::findFiles, true, "*.xml");
    for (const auto& f : files)
    {
        const auto name = f.getFileName();
        if (name.contains ("3 voices & mel - full"))
            continue;
        switch (PresetDocument::parseInt (name))
        {
            case 1: group = 0; break;
            case 3: group = 1; break;
            case 4: group = 2; break;
            case 5: group = 3; break;
            default: break; // keeps the previous group
        }
        // Example: two files read as 3 go to slots 4 and 5. A slot at or past the hook's slot
        // count is skipped.
        const auto slot = 4 * group + countInGroup[group]++;
        if (slot < hooks.getNumSlots())
            hooks.setSlotFile (slot, f);
    }
}

void GlobalSettingsStore::save()
{
    using namespace GlobalSaveIds;
    juce::ValueTree tree (root);

    // The ticked devices in the list's order; after them those still wanted but not listed
    // in this run (not plugged in yet, or gone with their server), so that they are
    // ticked again when they come in a later run.
    juce::StringArray wanted;
    for (int i = 0; i < inputs.getNumItems(); ++i)
        if (inputs.getItem (i).selected)
            wanted.add (inputs.getItem (i).name);
    wanted.addArray (awaitedInputNames);
    if (hooks.getInputsAwaitingTheirServer != nullptr)
        wanted.addArray (hooks.getInputsAwaitingTheirServer());
    // Case is respected, and the first copy of each name is kept, so ticked devices keep their
    // list order ahead of awaited ones.
    wanted.removeDuplicates (false);
    juce::ValueTree selected (activeInputs);
    // The names go in as consecutive properties Input_0, Input_1 and so on, which apply reads back
    // by index up to the property count.
    for (int i = 0; i < wanted.size(); ++i)
        selected.setProperty (input (i), wanted[i], nullptr);
    tree.appendChild (selected, nullptr);

    juce::ValueTree loopback (loopBackState);
    loopback.setProperty (state, settings.isLoopbackOn() ? "1" : "0", nullptr);
    tree.appendChild (loopback, nullptr);

    juce::ValueTree humanizer (humanizerSettings);
    humanizer.setProperty (noteTiming, settings.get (SettingsModel::Value::noteTiming), nullptr);
    humanizer.setProperty (noteVelo, settings.get (SettingsModel::Value::noteVelo), nullptr);
    humanizer.setProperty (ccTiming, settings.get (SettingsModel::Value::ccTiming), nullptr);
    humanizer.setProperty (ccValue, settings.get (SettingsModel::Value::ccValue), nullptr);
    tree.appendChild (humanizer, nullptr);

    juce::ValueTree poly (polySettings);
    poly.setProperty (waitTime, (double) settings.getWaitTime(), nullptr);
    poly.setProperty (memoryResetTime, (double) settings.getMemoryResetTime(), nullptr);
    tree.appendChild (poly, nullptr);

    juce::ValueTree zoomTree (zoomSettings);
    const auto area = displayArea (hooks);
    const auto usableWidth = (float) area.getWidth();
    const auto usableHeight = (float) area.getHeight();
    const auto window = hooks.getWindowSize != nullptr ? hooks.getWindowSize() : juce::Rectangle<int>();
    // On a first run with a known display, zoom and window size are written as fixed sizes divided
    // by the display's usable height or width, which makes them fractions of the display.
    if (firstRun && ! area.isEmpty())
    {
        zoomTree.setProperty (zoom, (double) (35.559998f / usableHeight), nullptr);
        zoomTree.setProperty (windowSizeX, (double) (960.00006f / usableWidth), nullptr);
        zoomTree.setProperty (windowSizeY, (double) (568.95996f / usableHeight), nullptr);
    }
    else
    {
        zoomTree.setProperty (zoom, SettingsModel::zoomFactorFor (settings.getZoom()), nullptr);
        // Without a window or a display (a run with no window) the sizes are not this run's
        // to change: the ones read are written back, so the next windowed start opens as
        // the last one closed.
        const bool measured = ! firstRun && ! window.isEmpty() && ! area.isEmpty();
        // Example: a window 960 wide on a usable width of 1920 is stored as 0.5.
        zoomTree.setProperty (windowSizeX, measured ? (double) ((float) window.getWidth() / usableWidth) : (double) readWindowFractions.x, nullptr);
        zoomTree.setProperty (windowSizeY, measured ? (double) ((float) window.getHeight() / usableHeight) : (double) readWindowFractions.y, nullptr);
    }
    tree.appendChild (zoomTree, nullptr);

    juce::ValueTree slots (quickLoadPresets);
    const auto numSlots = hooks.getNumSlots != nullptr ? hooks.getNumSlots() : 0;
    for (int i = 0; i < numSlots; ++i)
    {
        const auto f = hooks.getSlotFile != nullptr ? hooks.getSlotFile (i) : juce::File();
        // An empty slot is written as an empty string, which apply skips.
        slots.setProperty (quickLoadPreset (i), f == juce::File() ? juce::String() : f.getFullPathName(), nullptr);
    }
    tree.appendChild (slots, nullptr);

    juce::ValueTree remote (partiRemote);
    // This element is always written with the same fixed value; apply never reads it.
    remote.setProperty (currentPort, "45454", nullptr);
    tree.appendChild (remote, nullptr);

    // The element is written only when the hook exists. When it is absent from the file, apply
    // turns the remote on with port 0.
    if (hooks.isWebRemoteOn != nullptr)
    {
        juce::ValueTree web (webRemote);
        web.setProperty (state, hooks.isWebRemoteOn() ? "1" : "0", nullptr);
        web.setProperty (port, hooks.getWebRemotePort != nullptr ? hooks.getWebRemotePort() : 0, nullptr);
        tree.appendChild (web, nullptr);
    }

    const auto file = getFile();
    // A file that could not be read may still hold the user's slot assignments: keep it
    // aside (once) before it is replaced.
    if (fileUnreadable && file.existsAsFile() && ! getUnreadableCopyFile().existsAsFile())
        file.copyFileTo (getUnreadableCopyFile());
    // The unreadable file is about to be replaced, so the flag is cleared.
    fileUnreadable = false;

    file.getParentDirectory().createDirectory();
    saveFailures.follow (AtomicFile::save (file, PresetDocument::toXmlText (tree)));
}

void GlobalSettingsStore::load()
{
    auto xml = SafeXml::load (getFile());
    // An empty file, such as the one start creates, is not counted as unreadable, so it triggers
    // neither the message nor a copy.
    const bool readable = xml != nullptr && xml->hasTagName (GlobalSaveIds::root.toString());
    if (! readable)
        fileUnreadable = getFile().existsAsFile() && getFile().getSize() > 0;
    // The message and the copy happen once per run, however many loads follow.
    if (fileUnreadable && ! toldUnreadable)
        keepUnreadableFileAside();
    // With no readable document, apply changes nothing and the settings keep their current values.
    apply (readable ? xml.get() : nullptr);
}

void GlobalSettingsStore::keepUnreadableFileAside()
{
    toldUnreadable = true;
    const auto file = getFile(), copy = getUnreadableCopyFile();
    std::cerr << "Partivox: " << file.getFullPathName() << " could not be read; the settings start from their defaults";
    // An earlier copy is left as it is, so it cannot be overwritten by a later unreadable file.
    if (copy.existsAsFile())
        std::cerr << ", and " << copy.getFullPathName() << " (kept from an earlier time) stays as it is." << std::endl;
    else if (file.copyFileTo (copy))
        std::cerr << ". It is kept as " << copy.getFullPathName() << "." << std::endl;
    else
        std::cerr << ". It could not be kept as " << copy.getFullPathName() << " and is replaced at the next save." << std::endl;
}

void GlobalSettingsStore::apply (const juce::XmlElement* document)
{
    using namespace GlobalSaveIds;
    if (document == nullptr || ! document->hasTagName (root.toString()))
        return;
    const auto tree = juce::ValueTree::fromXml (*document);

    activeInputNames.clear();
    const auto selected = tree.getChildWithName (activeInputs);
    for (int i = 0; i < selected.getNumProperties(); ++i)
        activeInputNames.add (text (selected, input (i)));
    // Every name is awaited at first; applyActiveInputs ticks those already listed and keeps the
    // rest for later list changes.
    awaitedInputNames = activeInputNames;
    applyActiveInputs();

    settings.setLoopbackOn (PresetDocument::parseBool (text (tree.getChildWithName (loopBackState), state)));

    const auto humanizer = tree.getChildWithName (humanizerSettings);
    // A value missing from the file reads as 0 and is set as such.
    settings.set (SettingsModel::Value::noteTiming, number (humanizer, noteTiming));
    settings.set (SettingsModel::Value::noteVelo, number (humanizer, noteVelo));
    settings.set (SettingsModel::Value::ccTiming, number (humanizer, ccTiming));
    settings.set (SettingsModel::Value::ccValue, number (humanizer, ccValue));
    const auto poly = tree.getChildWithName (polySettings);
    settings.set (SettingsModel::Value::waitTime, number (poly, waitTime));
    settings.set (SettingsModel::Value::memoryResetTime, number (poly, memoryResetTime));

    const auto zoomTree = tree.getChildWithName (zoomSettings);
    // The file holds the zoom factor, which is turned back into the slider value; save converts
    // the other way with zoomFactorFor.
    settings.set (SettingsModel::Value::zoom, SettingsModel::sliderValueForZoomFactor (number (zoomTree, zoom)));
    const auto fx = number (zoomTree, windowSizeX);
    const auto fy = number (zoomTree, windowSizeY);
    // Negative fractions are kept as 0 for writing back. The window is resized only when both
    // fractions are positive. Example: 0.5 and 0 store (0.5, 0) and leave the window alone.
    readWindowFractions = { juce::jmax (0.0f, fx), juce::jmax (0.0f, fy) };
    if (hooks.setCurrentWindowSize != nullptr && fx > 0.0f && fy > 0.0f)
        hooks.setCurrentWindowSize (fx, fy);

    const auto slots = tree.getChildWithName (quickLoadPresets);
    const auto numSlots = hooks.getNumSlots != nullptr ? hooks.getNumSlots() : 0;
    // Only the smaller of the stored count and the current slot count is read. A relative path, an
    // empty path or a path to a missing file leaves that slot as it is.
    for (int i = 0; i < juce::jmin (slots.getNumProperties(), numSlots); ++i)
    {
        const auto path = text (slots, quickLoadPreset (i));
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile() && hooks.setSlotFile != nullptr)
            hooks.setSlotFile (i, juce::File (path));
    }

    if (hooks.setWebRemote != nullptr)
    {
        const auto web = tree.getChildWithName (webRemote);
        if (web.isValid())
            hooks.setWebRemote (PresetDocument::parseBool (text (web, state)), PresetDocument::parseInt (text (web, port)));
        else
            hooks.setWebRemote (true, 0);
    }
}

// Each name found is removed from the awaited list, so it is ticked at most once and can later be
// unticked. The loop stops as soon as nothing is awaited.
void GlobalSettingsStore::applyActiveInputs()
{
    // A device may not be listed yet at start (the list fills in later, or the device is
    // plugged in later): it is ticked when the list first shows it.
    for (int i = 0; i < inputs.getNumItems() && ! awaitedInputNames.isEmpty(); ++i)
    {
        const auto name = inputs.getItem (i).name;
        if (! awaitedInputNames.contains (name))
            continue;
        awaitedInputNames.removeString (name);
        if (! inputs.getItem (i).selected)
            inputs.setSelected (i, true, true);
    }
}

// Called whenever the list changes, so a device that appears later is ticked when it first shows.
void GlobalSettingsStore::inputListChanged()
{
    applyActiveInputs();
}
