// The matrix page as a person sees it, at the three zooms the settings offer: a factory
// preset loaded, both splits on, a chord held on the keyboard; and the same with a plugin
// editor open.
#include "MatrixPageRig.h"

using namespace partivox::test;

TEST (MatrixScreenshots, MatrixPageAtThreeZooms)
{
    MatrixPageRig rig;
    auto& core = rig.core();
    auto& main = *rig.main;
    const int chord[] = {43, 55, 64, 67, 72, 88};

    for (const auto zoom : {0.5, 1.0, 2.5})
    {
        const auto suffix = "zoom-" + juce::String (zoom, 1) + ".png";
        SCOPED_TRACE (suffix);
        core.getSettings().set (SettingsModel::Value::zoom, zoom);
        core.getPresets().loadPreset (MatrixPageRig::factoryPreset ("3 voices & mel - full orch (example)").getFullPathName());
        ASSERT_TRUE (core.getPresets().didLastLoadSucceed());
        for (int note : chord)
            core.getHeldNotes().processMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
        core.getHeldNotes().deliverPendingChanges();
        pumpMessages (20);

        const auto page = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
        saveScreenshotIfAsked (page, "matrix-page-" + suffix);
        // The chord shows on the keyboard, in its zones' colours.
        auto& keyboard = main.getKeyboard();
        for (int note : chord)
        {
            const auto key = main.getLocalArea (&keyboard, keyboard.getKeyForNote (note)->getBounds());
            const auto pixel = page.getPixelAt (key.getCentreX(), key.getY() + key.getHeight() / 2);
            EXPECT_EQ (pixel, keyboard.zoneColourFor (note)) << note;
        }
        // The grid lies in the window, the split columns beside it.
        const auto& layout = rig.editor().getLayout();
        EXPECT_GE (layout.lowerSplit.getX(), 0);
        EXPECT_LE (layout.scrollBar.getRight(), main.getWidth());

        // A plugin editor open over the page.
        auto& slot = rig.editor().getPortColumn().getRow (0).getSlotView (0);
        ASSERT_NE (slot.getPlugin(), nullptr) << "the preset puts a plugin in row 0's first slot";
        auto& host = main.getPluginEditorHost();
        host.openEditor (slot);
        ASSERT_NE (host.getEditor(), nullptr);
        EXPECT_TRUE (main.getLocalBounds().contains (main.getLocalArea (host.getEditor(), host.getEditor()->getLocalBounds())));
        saveScreenshotIfAsked (main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f), "matrix-editor-open-" + suffix);
        host.closeEditor();

        for (int note : chord)
            core.getHeldNotes().processMessage (juce::MidiMessage::noteOff (1, note));
        core.getHeldNotes().deliverPendingChanges();
    }
}
