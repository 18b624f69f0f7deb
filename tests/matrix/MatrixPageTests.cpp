// The matrix page in the real main window: what a preset load or the remote changes shows
// in every control, keys played with the mouse reach the engine, the headers stand over
// the port column and a slot opens its plugin editor in the window's container.
#include "MatrixPageRig.h"
#include "matrix/PluginInstaller.h"
#include "remote/RemoteTrees.h"

using namespace partivox::test;

TEST (MatrixPage, APresetLoadAndARemoteRequestShowInEveryControl)
{
    MatrixPageRig rig;
    // Something of the user's first, so that every control has to change.
    auto& matrix = rig.core().getMatrix();
    // Eight voices, each row routed to voice r % 8, with port 32 - r and its own name, so the
    // preset load has to change all of them.
    matrix.setNumActiveVoices (8);
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        matrix.setCell (r, r % 8, true, true);
        matrix.setPort (r, 32 - r);
        matrix.setInstrumentName (r, "Mine " + juce::String (r));
    }

    const auto orchestra = MatrixPageRig::factoryPreset ("3 voices & mel - full orch (example)");
    ASSERT_TRUE (orchestra.existsAsFile());
    rig.core().getPresets().loadPreset (orchestra.getFullPathName());
    ASSERT_TRUE (rig.core().getPresets().didLastLoadSucceed());
    {
        SCOPED_TRACE ("preset load");
        // The expected set-up is parsed from the file apart from the program's model, so a load
        // that leaves the model unchanged is caught.
        rig.expectControlsShow (*MatrixPageRig::readPreset (orchestra));
    }

    // The remote asks for a slot holding another preset.
    const auto rhythm = MatrixPageRig::factoryPreset ("4 voices - 4 parts (rhythm)");
    // Slot 7 is given the rhythm preset, and the remote then asks for slot 7 by index.
    rig.core().getSlots().getSlot (7).setPresetFile (rhythm);
    PumpingClient remote;
    ASSERT_TRUE (remote.connect (rig.core().getRemoteServer().getPort()));
    // The greeting is read before the request is sent.
    remote.receiveGreeting();
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (7)));
    // Pumps for up to 3000 ms until the current preset path is the rhythm file.
    ASSERT_TRUE (pumpUntil ([&] { return rig.core().getPresets().getCurrentPath() == rhythm.getFullPathName(); }, 3000));
    {
        SCOPED_TRACE ("remote request");
        rig.expectControlsShow (*MatrixPageRig::readPreset (rhythm));
    }
}

TEST (MatrixPage, KeysPlayedWithTheMouseAreHeldKeysOfTheEngine)
{
    MatrixPageRig rig;
    auto& keyboard = rig.main->getKeyboard();
    auto& held = rig.core().getHeldNotes();
    auto& key = *keyboard.getKeyForNote (60);
    // The press point is the key's horizontal centre at 90% of the keyboard's height.
    const auto at =
        keyboard.getLocalArea (&key, key.getLocalBounds()).toFloat().getCentre().withY (0.9f * (float) keyboard.getHeight());

    rig.gestures->move (keyboard, at);
    rig.gestures->press (keyboard, at);
    EXPECT_TRUE (held.areNotesHeld());
    EXPECT_EQ (held.heldNoteCount.load(), 1);
    EXPECT_TRUE (held.isNoteDown (60));

    // A quick-load request while the key is held waits for it.
    auto& slots = rig.core().getSlots();
    slots.getSlot (2).setPresetFile (MatrixPageRig::factoryPreset ("4 voices - 4 parts"));
    // requestLoad while a note is held leaves slot 2 waiting instead of loading it.
    slots.requestLoad (2);
    EXPECT_EQ (slots.getWaitingIndex(), 2);

    rig.gestures->release (keyboard, at);
    EXPECT_FALSE (held.areNotesHeld());
    // The release frees the wait, and the loaded preset brings 4 voices.
    EXPECT_TRUE (pumpUntil ([&] { return slots.getSelectedIndex() == 2; }, 2000)) << "the release lets the waiting slot load";
    EXPECT_EQ (rig.core().getMatrix().getNumActiveVoices(), 4);
}

TEST (MatrixPage, ColumnHeadersStandOverTheFirstRowsPortSlotsAndName)
{
    MatrixPageRig rig;
    auto& main = *rig.main;
    const auto image = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
    const auto band = main.getLayout().presetBand;
    auto& row = rig.editor().getPortColumn().getRow (0);
    // Counts pixels brighter than 0.3 in the preset band, across the given component's span from
    // `from` to `to` pixels relative to its left edge.
    const auto headerPixels = [&] (const juce::Component& c, int from, int to)
    {
        const auto area = main.getLocalArea (&c, c.getLocalBounds());
        return countPixels (image, {area.getX() + from, band.getY(), to - from, band.getHeight()},
                            [] (juce::Colour colour) { return colour.getBrightness() > 0.3f; });
    };
    // The port header gets 5 pixels of slack on either side of the field.
    EXPECT_GT (headerPixels (row.getPortField(), -5, row.getPortField().getWidth() + 5), 10) << "PORT";
    EXPECT_GT (headerPixels (row.getSlotView (0), 0, row.getSlotView (0).getWidth()), 10) << "MODS";
    EXPECT_GT (headerPixels (row.getNameLabel(), 0, row.getNameLabel().getWidth()), 10) << "NAME";
}

TEST (MatrixPage, ASlotOpensItsPluginEditorInTheWindowsContainer)
{
    MatrixPageRig rig;
    auto& matrix = rig.core().getMatrix();
    // A repeater loaded straight into row 0, slot 1 through the model, without using the slot's
    // menu.
    PluginInstaller::load (matrix, 0, 1,
                           PluginInstaller::create (PluginInstaller::Kind::repeater, 0, 120, PluginContext::program()));
    auto& slot = rig.editor().getPortColumn().getRow (0).getSlotView (1);
    EXPECT_EQ (slot.getMenuBox().getItemText (0), juce::String ("Edit"))
        << "the slot shows the plugin a program change put there";

    rig.gestures->click (slot);
    auto& host = rig.main->getPluginEditorHost();
    ASSERT_TRUE (host.isEditorOpen());
    ASSERT_NE (host.getEditor(), nullptr);
    EXPECT_TRUE (host.getEditor()->isShowing());
    EXPECT_TRUE (slot.isBeingEdited);

    EXPECT_TRUE (rig.gestures->key (juce::KeyPress::escapeKey));
    // Escape closes the plugin editor and leaves the power switch as it was.
    EXPECT_FALSE (host.isEditorOpen());
    EXPECT_TRUE (rig.core().getSwitches().isPowerOn()) << "the first Escape only closes the editor";
}
