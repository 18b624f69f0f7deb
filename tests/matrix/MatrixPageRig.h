/*
 * Builds the full main component in a document window, with every outside effect replaced, and
 * with the data folder wiped both before and after. Tests act on it through gestures. The expected
 * set-up comes from readPreset, which loads a preset file into a separate MatrixModel.
 * expectControlsShow then compares every widget and painted handle against that model instead of
 * the program's own.
 */
#pragma once

#include "MatrixRig.h"
#include "app/MainComponent.h"
#include "ports/NonePortKit.h"
#include "presets/PresetDocument.h"
#include "remote/RemoteTestSupport.h"

namespace partivox::test
{
/** The real main window at 1440 x 1000 showing the matrix page: no ports, a remote server on a
    free loopback port that announces nowhere, no update check, no dialogs, a fresh data folder. */
struct MatrixPageRig
{
    MatrixPageRig()
    {
        // Wiped first, so that a preset or setting left by an earlier run cannot change what the
        // page shows.
        PresetManager::getDataFolder().deleteRecursively();
        MainComponent::Options o;
        o.core.makePortKit = [] { return std::make_unique<NonePortKit>(); };
        o.core.remote = loopbackServerOptions();
        o.core.web = loopbackWebOptions();
        o.updateSite = juce::URL();
        main = std::make_unique<MainComponent> (o);
        // Tab reads as never held, so nothing depends on the real keyboard state.
        main->isTabKeyDown = [] { return false; };
        main->showDeviceInUseDialog = [] {};
        auto& presets = main->getCore().getPresets();
        // The choosers return an empty file instead of opening a dialog.
        presets.chooseFileToOpen = [] { return juce::File(); };
        presets.chooseFileToSave = [] { return juce::File(); };
        // The window shows main, but main's lifetime stays with the unique_ptr, so the destructor
        // clears the content before resetting main.
        window.setContentNonOwned (main.get(), true);
        // Zoom 1.0 is set before sizing, so the layout computed at 1440 × 1000 uses it.
        main->getCore().getSettings().set (SettingsModel::Value::zoom, 1.0);
        main->setSize (1440, 1000);
        // Gestures is created once the content is in the window.
        gestures = std::make_unique<Gestures> (window);
        pumpMessages (30);
    }

    ~MatrixPageRig()
    {
        // Menus are dismissed and the content is cleared before main is destroyed, so nothing
        // keeps a pointer into a deleted component.
        juce::PopupMenu::dismissAllActiveMenus();
        window.clearContentComponent();
        main.reset();
        PresetManager::getDataFolder().deleteRecursively();
    }

    MatrixEditor& editor() { return main->getMatrixEditor(); }
    PartivoxCore& core() { return main->getCore(); }

    static juce::File factoryPreset (const juce::String& name)
    {
        // Factory presets are looked up by name with .xml appended.
        return PresetManager::getFactoryPresetsFolder().getChildFile (name + ".xml");
    }

    /** The set-up a preset file holds, read apart from the program's model. */
    static std::unique_ptr<MatrixModel> readPreset (const juce::File& file)
    {
        auto model = std::make_unique<MatrixModel>();
        const auto xml = juce::parseXML (file);
        // Cleared first, so that only the file decides the result.
        model->clear();
        const auto plugins = PluginContext::program();
        // xml is dereferenced unchecked, so the file must exist and parse.
        PresetDocument::loadStateFromTree (juce::ValueTree::fromXml (*xml), *model, &plugins);
        return model;
    }

    /** Every control shows the expected set-up: read from the widgets and from what the
        painted components show, not from the program's model. */
    void expectControlsShow (const MatrixModel& expected)
    {
        auto& e = editor();
        const auto count = expected.getNumActiveVoices();
        for (int k = 1; k <= MatrixModel::numVoices; ++k)
            EXPECT_EQ (e.getVoiceSelector().getButton (k).getToggleState(), k <= count) << "voice button " << k;
        const auto [lowOn, melOn] = expected.getSplitStates();
        EXPECT_EQ (e.getLowButton().getToggleState(), lowOn);
        EXPECT_EQ (e.getMelButton().getToggleState(), melOn);

        int litCells = 0;
        for (int r = 0; r < MatrixModel::numRows; ++r)
        {
            SCOPED_TRACE ("row " + juce::String (r));
            auto& row = e.getPortColumn().getRow (r);
            EXPECT_EQ (row.getPortField().getSelectedId(), expected.getPort (r));
            EXPECT_EQ (row.getNameLabel().getText(), expected.getInstrumentName (r));
            // One range covers the lower split voice, the grid voices and the upper split voice.
            for (int v = MatrixModel::lowerSplitVoice; v <= MatrixModel::upperSplitVoice; ++v)
            {
                EXPECT_EQ (MatrixRig::showsLit (e.getCell (r, v)), expected.getCell (r, v)) << "voice " << v;
                litCells += expected.getCell (r, v) ? 1 : 0;
            }
            for (int s = 0; s < MatrixModel::numPluginSlots; ++s)
            {
                const bool filled = !expected.getPluginSlots (r)[s].isEmpty();
                // Item 0 of a slot's menu reads "Edit" when a plugin is loaded and "Add
                // Transposer" when the slot is empty.
                EXPECT_EQ (row.getSlotView (s).getMenuBox().getItemText (0),
                           filled ? juce::String ("Edit") : juce::String ("Add Transposer"));
            }
        }
        EXPECT_GT (litCells, 0) << "the preset routes something";

        auto& slider = e.getPolyRangeSlider();
        const auto image = MatrixRig::snapshot (slider);
        const auto [start, end] = expected.getPolyRange();
        const auto thumbIn = [&] (int note)
        {
            return countPixels (image, slider.getHandleArea (note)->toNearestInt(),
                                [] (juce::Colour c) { return c == Palette::sliderThumb; });
        };
        // A split's handle is painted only while that split is on: the start for Low, the end for
        // Mel.
        EXPECT_EQ (thumbIn (start) > 0, lowOn) << "start handle";
        EXPECT_EQ (thumbIn (end) > 0, melOn) << "end handle";
    }

    juce::DocumentWindow window{"Partivox", juce::Colours::black, 0};
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<Gestures> gestures;
};
} // namespace partivox::test
