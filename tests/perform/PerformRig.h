#pragma once

#include "Gestures.h"
#include "TestSupport.h"
#include "app/MainComponent.h"
#include "looks/Palette.h"
#include "matrix/MatrixModel.h"
#include "perform/PerformPage.h"
#include "ports/NonePortKit.h"
#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"
#include "remote/RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace partivox::test
{
/** Writes a real preset file: `voices` voices (voice v on row v), the splits as given and
    the rows' instrument names in order. */
inline juce::File writePresetFile (const juce::File& file, int voices, juce::StringArray instruments = {},
                                   bool lowerSplit = false, bool upperSplit = false)
{
    MatrixModel m;
    m.clear();
    m.setNumActiveVoices (voices);
    for (int v = 0; v < voices; ++v)
        m.setCell (v, v, true, false);
    m.setSplitActive (MatrixModel::lowerSplitVoice, lowerSplit, false);
    m.setSplitActive (MatrixModel::upperSplitVoice, upperSplit, false);
    for (int r = 0; r < instruments.size(); ++r)
        m.setInstrumentName (r, instruments[r]);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (PresetDocument::toXmlText (PresetDocument::saveStateToTree (m, file.getFileNameWithoutExtension())));
    return file;
}

/** A slot's bounds in the page's coordinates, wherever it is now. */
inline juce::Rectangle<int> boundsOnPage (PerformPage& page, int slot)
{
    auto& view = page.getSlotView (slot);
    return page.getLocalArea (&view, view.getLocalBounds());
}

/** What a slot looks like now, drawn by itself. */
inline juce::Image pictureOf (QuickLoadSlotView& view)
{
    return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
}

/** The slot's fill, sampled clear of its texts and outlines (right of the middle). */
inline juce::Colour fillOf (QuickLoadSlotView& view)
{
    const auto image = pictureOf (view);
    return image.getPixelAt ((int) (0.93f * (float) image.getWidth()), image.getHeight() / 2);
}

/** The brightest pixel on the slot's middle row near its left edge, inside the outer edge:
    where the waiting mark's inner outline runs. */
inline float innerEdgeBrightness (QuickLoadSlotView& view)
{
    const auto image = pictureOf (view);
    float brightest = 0.0f;
    for (int x = 4; x < image.getWidth() / 8; ++x)
        brightest = juce::jmax (brightest, image.getPixelAt (x, image.getHeight() / 2).getBrightness());
    return brightest;
}

/** The perform page over quick-load slots of its own, in a window, with a preset manager
    reduced to a record of its loads and dialogs that answer what the test set. */
struct PerformPageRig
{
    explicit PerformPageRig (int width = 1000, int height = 600)
    {
        folder.createDirectory();
        slots.services.loadPreset = [this] (const juce::File& f)
        {
            loads.add (f.getFileNameWithoutExtension());
            return f.existsAsFile();
        };
        slots.services.readSummary = [] (const juce::File& f) { return PresetManager::readSummary (f); };
        slots.services.chooseAndLoadPreset = [this] { return fileToChoose; };
        slots.services.saveNewPreset = [this]
        {
            ++saveDialogs;
            return fileToSave;
        };
        slots.syncVisiblePage = [this] (int p) { pagesSynced.push_back (p); };
        page.showRenameRefused = [this] (const juce::String& reason) { refusals.add (reason); };

        page.setSize (width, height);
        window.setContentNonOwned (&page, true);
        gestures = std::make_unique<Gestures> (window);
        pumpMessages (20);
    }

    ~PerformPageRig()
    {
        window.clearContentComponent();
        folder.deleteRecursively();
    }

    /** A preset file in the rig's folder, placed on a slot as restoring the settings would. */
    juce::File place (int slot, const juce::String& name, int voices = 2, juce::StringArray instruments = {})
    {
        const auto file = writePresetFile (folder.getChildFile (name + ".xml"), voices, instruments);
        slots.getSlot (slot).setPresetFile (file);
        return file;
    }

    /** The middle of a slot's resting place on the page shown, in the page's coordinates. */
    juce::Point<float> centreOf (int slot) const
    {
        return page.getGeometry().slotOnPage (slot, slots.getCurrentPage()).toFloat().getCentre();
    }

    /** A press on the page, moves by `by` (in two steps), and a release there. */
    void pressMoveRelease (juce::Point<float> from, juce::Point<float> by)
    {
        gestures->letTimePass (1000);
        gestures->move (page, from);
        gestures->press (page, from);
        gestures->drag (page, from + by * 0.5f);
        gestures->drag (page, from + by);
        gestures->release (page, from + by);
    }

    void holdKey() { keys.heldNoteCount = 1; }
    void releaseKeys() { keys.heldNoteCount = 0; }

    juce::File folder = juce::File::createTempFile ("perform-page");
    HeldNotes keys;
    QuickLoadSlots slots{keys};
    PerformPage page{slots};
    juce::DocumentWindow window{"Perform", juce::Colours::black, 0};
    std::unique_ptr<Gestures> gestures;

    juce::StringArray loads, refusals;
    std::vector<int> pagesSynced;
    juce::File fileToChoose, fileToSave;
    int saveDialogs = 0;
};

/** The real main window on the perform page: no ports, a remote server on loopback that
    does not announce itself, no update check, a fresh data folder and no real dialogs. */
struct PerformWindowRig
{
    explicit PerformWindowRig (bool showPerformPage = true)
    {
        PresetManager::getDataFolder().deleteRecursively();
        MainComponent::Options o;
        o.core.makePortKit = [] { return std::make_unique<NonePortKit>(); };
        o.core.remote = loopbackServerOptions();
        o.core.web = loopbackWebOptions();
        o.updateSite = juce::URL();
        main = std::make_unique<MainComponent> (o);
        main->isTabKeyDown = [] { return false; };
        main->showDeviceInUseDialog = [] {};
        auto& presets = main->getCore().getPresets();
        presets.chooseFileToOpen = [] { return juce::File(); };
        presets.chooseFileToSave = [] { return juce::File(); };
        presets.confirmNew = [] { return false; };
        presets.confirmOverwrite = [] (const juce::String&) { return false; };
        page().showRenameRefused = [] (const juce::String&) {};
        window.setContentNonOwned (main.get(), true);
        main->setSize (1200, 760);
        gestures = std::make_unique<Gestures> (window);
        pumpMessages (30);
        if (showPerformPage)
            main->getCore().getSwitches().selectPage (SwitchesModel::Page::perform);
    }

    ~PerformWindowRig()
    {
        window.clearContentComponent();
        main.reset();
        PresetManager::getDataFolder().deleteRecursively();
    }

    PerformPage& page() { return main->getPerformPage(); }
    QuickLoadSlots& slots() { return main->getCore().getSlots(); }
    QuickLoadSlot& slot (int i) { return slots().getSlot (i); }

    /** A preset in the presets folder, placed on a slot. */
    juce::File place (int slot, const juce::String& name, int voices)
    {
        const auto file = writePresetFile (PresetManager::getPresetsFolder().getChildFile (name + ".xml"), voices);
        slots().getSlot (slot).setPresetFile (file);
        return file;
    }

    void clickSlot (int slot)
    {
        gestures->letTimePass (1000);
        gestures->click (page(), page().getGeometry().slotOnPage (slot, slots().getCurrentPage()).toFloat().getCentre());
    }

    /** Sends one message to the engine's entry from a thread of its own, as an input does. */
    void playFromInputThread (const juce::MidiMessage& m)
    {
        std::thread input ([this, m] { main->getCore().getEngine().processIncomingMidiMessage (m); });
        input.join();
    }

    juce::DocumentWindow window{"Partivox", juce::Colours::black, 0};
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<Gestures> gestures;
};
} // namespace partivox::test
