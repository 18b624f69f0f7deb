/*
 * Tests the plugin slot menu, the editor host and the slot save/load format against a real matrix
 * on the manual engine clock. EditorRig builds a window-less content component with a plugin
 * container and one PluginSlotView for each slot of row 2, all registered with one
 * PluginEditorHost, and it counts the matrix's state and settings callbacks. The menu and editor
 * tests drive a slot view through its combo box the way a user choice would, then check the host's
 * editor and overlay and the slot's content. The remaining tests call PluginInstaller directly:
 * writeSlot and readSlot for the XML format, and an OnLoad trigger that fires onto its row's port.
 */
#include "EditorGestures.h"
#include "PluginRig.h"
#include "looks/Palette.h"
#include "matrix/PluginEditorHost.h"
#include "matrix/PluginSlotView.h"
#include "plugins/OnLoadTrigger.h"
#include "plugins/PluginDocumentIds.h"
#include "plugins/RepeaterEditor.h"
#include "plugins/Transposer.h"

using namespace partivox::test;

namespace
{
// Reads the combo box's item texts in order. Separators are not items, so they never appear in the
// result.
juce::StringArray menuOf (PluginSlotView& field)
{
    juce::StringArray items;
    auto& box = field.getMenuBox();
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));
    return items;
}

/** The menu choice as the box delivers it. */
void choose (PluginSlotView& field, int index)
{
    // The synchronous notification runs the slot view's menu handler before this returns, so a
    // test can check the outcome on its next line.
    field.getMenuBox().setSelectedItemIndex (index, juce::sendNotificationSync);
}

/** The editor's close button (the "×" named "CloseButton"). */
juce::Component* closeButtonOf (juce::Component& editor)
{
    // Searches only the editor's direct children, by component name. It returns nullptr when no
    // child matches, and callers assert against that.
    for (auto* child : editor.getChildren())
        if (child->getName() == "CloseButton")
            return child;
    return nullptr;
}

/** A window-less main content with a container and slot views over a matrix. */
struct EditorRig : PluginRig
{
    // fields[s] shows matrix slot (2, s). Each view is a child of content, not of the container,
    // and is registered with the host so the host can find and mark it when its editor opens.
    EditorRig()
    {
        content.setSize (800, 600);
        // The editor-bounds check relies on this 600x400 container: an editor centred in it has
        // centre (300, 200) in the container's own coordinates.
        container.setBounds (100, 100, 600, 400);
        content.addAndMakeVisible (container);
        for (int s = 0; s < MatrixModel::numPluginSlots; ++s)
        {
            fields.push_back (std::make_unique<PluginSlotView> (matrix, 2, s, context()));
            fields.back()->setSize (60, 20);
            content.addAndMakeVisible (*fields.back());
            host.addField (*fields.back());
        }
        // The tests read these counters to check how often the matrix reports state changes and
        // settings changes.
        matrix.onStateChanged = [this] { ++stateChanges; };
        matrix.onPluginSettingsChanged = [this] { ++settingsChanges; };
    }

    // Closes any open editor in the destructor body, before any member is destroyed, so the editor
    // is removed while the container, content and slot views still exist.
    ~EditorRig() { host.closeEditor(); }

    juce::Component content;
    PluginContainer container;
    // Declared after content and container, so it is built after them and destroyed before them.
    PluginEditorHost host { matrix, content, container };
    std::vector<std::unique_ptr<PluginSlotView>> fields;
    int stateChanges = 0;
    int settingsChanges = 0;
};
} // namespace

// Walks each Add entry in turn on slot 0. Adding a plugin opens its editor in the container at
// once and switches the menu to Edit/Remove. Edit reopens the editor, and Remove empties matrix
// slot (2, 0), so the next round starts from the Add menu again.
TEST (PluginSlot, MenusFollowTheSlotsContent)
{
    EditorRig rig;
    auto& field = *rig.fields[0];
    EXPECT_EQ (menuOf (field), juce::StringArray ("Add Transposer", "Add Repeater", "Add Trigger"));

    // Each menu index is paired with the typeName the new plugin reports, which is also the editor
    // component's name.
    const std::pair<int, const char*> adds[] = { { 0, "Transpose" }, { 1, "Repeater" }, { 2, "OnLoad" } };
    for (const auto& [index, type] : adds)
    {
        SCOPED_TRACE (type);
        choose (field, index);
        ASSERT_NE (field.getPlugin(), nullptr);
        EXPECT_EQ (field.getPlugin()->typeName, type);
        EXPECT_TRUE (rig.host.isEditorOpen()) << "a new plugin opens its editor at once";
        ASSERT_NE (rig.host.getEditor(), nullptr);
        EXPECT_EQ (&rig.host.getEditor()->getPlugin(), field.getPlugin());
        EXPECT_EQ (rig.host.getEditor()->getName(), type);
        EXPECT_EQ (rig.host.getEditor()->getParentComponent(), &rig.container);
        // After each choice the box shows no selection (-1), so the later choose calls with the
        // same indexes are still changes.
        EXPECT_EQ (field.getMenuBox().getSelectedItemIndex(), -1);

        // "Edit", a separator and "Remove" (the separator is no item).
        EXPECT_EQ (menuOf (field), juce::StringArray ("Edit", "Remove"));
        // Exactly two items, which confirms the separator between them is not counted.
        EXPECT_EQ (field.getMenuBox().getNumItems(), 2);
        rig.host.closeEditor();
        // With a plugin loaded, index 0 is Edit and reopens the editor. Index 1, chosen below, is
        // Remove.
        choose (field, 0);
        EXPECT_TRUE (rig.host.isEditorOpen());
        rig.host.closeEditor();
        choose (field, 1);
        EXPECT_EQ (field.getPlugin(), nullptr);
        EXPECT_TRUE (rig.matrix.getPluginSlot (2, 0).isEmpty());
    }
}

// Slot (20, 1) already holds a Repeater at tempo 96 when the view on row 2 adds one, so the new
// Repeater starts from that shared tempo.
TEST (PluginSlot, AddedRepeaterTakesTheSharedTempoAndEditsReachEveryRepeater)
{
    EditorRig rig;
    auto& other = rig.load (20, 1, std::make_unique<RepeaterPattern> (20, 96, rig.timer));

    // fields[2] shows matrix slot (2, 2), and menu index 1 on an empty slot is Add Repeater.
    choose (*rig.fields[2], 1);
    auto* added = dynamic_cast<RepeaterPattern*> (rig.fields[2]->getPlugin());
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->getSettings().tempo, "96");

    // Typed into the open editor's tempo field: every Repeater takes it.
    auto* editor = dynamic_cast<RepeaterEditor*> (rig.host.getEditor());
    ASSERT_NE (editor, nullptr);
    // The synchronous text change runs the editor's label handler. The checks below show it
    // reaches both Repeaters and the installer's shared tempo.
    editor->getTempoLabel().setText ("140", juce::sendNotificationSync);
    EXPECT_EQ (added->getSettings().tempo, "140");
    EXPECT_EQ (other.getSettings().tempo, "140");
    EXPECT_EQ (PluginInstaller::getSharedTempo (rig.matrix), 140);

    // Another Repeater's edit shows at once in the open editor.
    EXPECT_TRUE (other.setTempo ("77"));
    // setTempo returned true, so it was accepted, and the added Repeater and the open editor's
    // label both follow it.
    EXPECT_EQ (added->getSettings().tempo, "77");
    EXPECT_EQ (editor->getTempoLabel().getText(), "77");

    // Once both Repeaters are removed, none is left to hold a tempo, and the shared tempo reads
    // defaultTempo again.
    PluginInstaller::load (rig.matrix, 20, 1, nullptr);
    PluginInstaller::load (rig.matrix, 2, 2, nullptr);
    EXPECT_EQ (PluginInstaller::getSharedTempo (rig.matrix), PluginInstaller::defaultTempo);
}

// Opens the editor with a left press on the slot's box and checks the overlay, placement and
// notifications. It then closes the editor three ways: the close button, a click on the dimmed
// overlay, and clearing the matrix.
TEST (PluginSlot, EditorOpensOverTheWindowAndCloses)
{
    EditorRig rig;
    auto& field = *rig.fields[1];
    field.loadPlugin (std::make_unique<Transposer> (2));
    auto* plugin = field.getPlugin();

    // A left click on a filled slot goes straight to the editor.
    const auto centre = field.getLocalBounds().getCentre().toFloat();
    // A hand-built left-button press at the box's centre, with the box as both the event and
    // originating component. It is handed straight to mouseDown, so no window or real mouse is
    // needed.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &field.getMenuBox(), &field.getMenuBox(), juce::Time::getCurrentTime(), centre,
                                  juce::Time::getCurrentTime(), 1, false);
    field.getMenuBox().mouseDown (press);

    ASSERT_TRUE (rig.host.isEditorOpen());
    auto* overlay = rig.host.getOverlay();
    // SafePointer reads null once the editor component is deleted, and the check after the close
    // click relies on that.
    juce::Component::SafePointer<PluginEditor> editor (rig.host.getEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), &rig.content);
    EXPECT_EQ (overlay->getBounds(), rig.content.getLocalBounds());
    EXPECT_EQ (&editor->getPlugin(), plugin);
    EXPECT_EQ (editor->getParentComponent(), &rig.container);
    EXPECT_TRUE (editor->isAlwaysOnTop());
    // Child index order is z-order, so a higher index for the container puts the editor above the
    // overlay.
    EXPECT_GT (rig.content.getIndexOfChildComponent (&rig.container), rig.content.getIndexOfChildComponent (overlay))
        << "the editor is above the dimming";
    // Centred, as tall as the container, 1.63 times as wide.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 600, 368).withCentre ({ 300, 200 }));
    // Only the slot whose plugin is in the editor is marked; fields[0] shows the other slots stay
    // unmarked.
    EXPECT_TRUE (field.isBeingEdited);
    EXPECT_FALSE (rig.fields[0]->isBeingEdited);
    // Opening reports one state change at once. A second arrives only after the message loop is
    // pumped.
    EXPECT_EQ (rig.stateChanges, 1);
    pumpMessages (40);
    EXPECT_EQ (rig.stateChanges, 2) << "and once more a little later";

    // An edit in the editor is told as a change of the plugin's settings.
    EXPECT_EQ (rig.settingsChanges, 0);
    // The static_cast holds because this slot was loaded with a Transposer above.
    auto changed = static_cast<Transposer*> (plugin)->getSettings();
    changed.semitones = 5;
    static_cast<Transposer*> (plugin)->setSettings (changed);
    EXPECT_EQ (rig.settingsChanges, 1);

    // A click on the close button closes it: the editor goes, the plugin stays in its slot.
    {
        // Scoped so the gesture helper is gone before the results are checked.
        EditorGestures gestures (rig.content);
        auto* close = closeButtonOf (*editor);
        ASSERT_NE (close, nullptr);
        gestures.click (*close);
    }
    EXPECT_FALSE (rig.host.isEditorOpen());
    // The editor component was deleted, so the SafePointer is null. The plugin is still the same
    // object in its slot.
    EXPECT_EQ (editor, nullptr);
    EXPECT_EQ (rig.container.getNumChildComponents(), 0);
    EXPECT_FALSE (field.isBeingEdited);
    EXPECT_EQ (field.getPlugin(), plugin);

    // A click on the dimmed background closes it too.
    rig.host.openEditor (field);
    {
        EditorGestures gestures (rig.content);
        // Point (5, 5) is near the overlay's corner and outside the container at (100, 100), so
        // the click lands on the dimming, not on the editor.
        gestures.click (*rig.host.getOverlay(), juce::Point<float> (5.0f, 5.0f));
    }
    EXPECT_FALSE (rig.host.isEditorOpen());

    // Clearing the matrix closes the open editor first.
    rig.host.openEditor (field);
    // Clearing the matrix empties the slot, and the open editor is closed as part of the same
    // call.
    rig.matrix.clear();
    EXPECT_FALSE (rig.host.isEditorOpen());
    EXPECT_EQ (field.getPlugin(), nullptr);
}

// Removing the plugin under an open editor deletes the editor at once but leaves the host open
// with its overlay. A later overlay mouse-up must still close it, with no editor left to remove.
TEST (PluginSlot, ClosingAfterThePluginWentRemovesNothing)
{
    EditorRig rig;
    auto& field = *rig.fields[0];
    field.loadPlugin (std::make_unique<Transposer> (2));
    rig.host.openEditor (field);
    PluginInstaller::load (rig.matrix, 2, 0, nullptr);

    EXPECT_EQ (rig.container.getNumChildComponents(), 0) << "the editor went with its plugin";
    EXPECT_EQ (rig.host.getEditor(), nullptr);
    ASSERT_TRUE (rig.host.isEditorOpen());
    // Calls the overlay's mouse-up handler directly, as a click on the dimming would.
    rig.host.getOverlay()->onMouseUp();
    EXPECT_FALSE (rig.host.isEditorOpen());
}

// A saved slot is an element named Plugin_<slot> with a Type attribute. A filled slot also gets a
// Params child whose attributes follow the plugin's getParams order.
TEST (PluginSlot, SlotsAreSavedAsElementsInListOrder)
{
    PluginRig rig;
    auto& t = rig.load (4, 1, std::make_unique<Transposer> (4));
    t.setParams ({ { "CurrentTransposition", "-7" } });
    auto& r = rig.load (4, 2, std::make_unique<RepeaterPattern> (4, 100, rig.timer));
    r.setNumSteps (2);

    // Slot (4, 0) was never filled, so it is written as Type Empty with no Params child.
    const auto empty = PluginInstaller::writeSlot (rig.matrix, 4, 0);
    EXPECT_EQ (empty.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Plugin_0 Type=\"Empty\"/>");
    // The Transposer's typeName is Transpose, and its one param becomes an attribute of Params.
    EXPECT_EQ (PluginInstaller::writeSlot (rig.matrix, 4, 1).createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Plugin_1 Type=\"Transpose\"><Params CurrentTransposition=\"-7\"/></Plugin_1>");

    const auto repeater = PluginInstaller::writeSlot (rig.matrix, 4, 2).createXml();
    const auto* params = repeater->getChildByName ("Params");
    ASSERT_NE (params, nullptr);
    const auto expected = r.getParams();
    ASSERT_EQ (params->getNumAttributes(), (int) expected.size());
    // Only the names are compared, in order, so the check holds whatever values the Repeater's
    // params carry.
    for (int i = 0; i < params->getNumAttributes(); ++i)
        EXPECT_EQ (params->getAttributeName (i), expected[(size_t) i].first);
}

// Each case starts from a Repeater in slot (0, 1) and reads one element over it. Type Empty clears
// the slot, and a recognised type replaces the Repeater. An unknown, wrongly cased or missing Type
// leaves the Repeater in place.
TEST (PluginSlot, SlotsAreReadByType)
{
    auto element = [] (const juce::String& xml) { return juce::ValueTree::fromXml (xml); };
    struct Case
    {
        const char* name;
        const char* xml;
        const char* typeAfter; // nullptr: empty
    };
    const Case cases[] = {
        { "Empty removes", "<Plugin_0 Type=\"Empty\"/>", nullptr },
        { "unknown type keeps", "<Plugin_0 Type=\"Arpeggiator\"/>", "Repeater" },
        { "lower-case repeater keeps", "<Plugin_0 Type=\"repeater\"/>", "Repeater" },
        { "missing type keeps", "<Plugin_0/>", "Repeater" },
        { "Transposer contains Transpose", "<Plugin_0 Type=\"Transposer\"><Params X=\"5\"/></Plugin_0>", "Transpose" },
        { "OnLoad without Params", "<Plugin_0 Type=\"OnLoad\"/>", "OnLoad" },
        { "Repeater", "<Plugin_0 Type=\"Repeater\"><Params BPM=\"77\" NumSteps=\"3\"/></Plugin_0>", "Repeater" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PluginRig rig;
        rig.load (0, 1, std::make_unique<RepeaterPattern> (0, 120, rig.timer));
        // The context hands the rig's timer to any plugin that readSlot creates.
        PluginInstaller::readSlot (rig.matrix, 0, 1, element (c.xml), rig.context());
        const auto plugin = rig.matrix.getPluginSlot (0, 1).get();
        // An empty slot is mapped to "(empty)", so both outcomes compare as one string.
        const auto typeAfter = plugin == nullptr ? juce::String ("(empty)") : plugin->typeName;
        EXPECT_EQ (typeAfter, c.typeAfter == nullptr ? "(empty)" : c.typeAfter);
    }

    PluginRig rig;
    // The attribute is named X while the writer uses CurrentTransposition, yet the value 5 still
    // reaches the transposition.
    PluginInstaller::readSlot (rig.matrix, 0, 0, element ("<Plugin_0 Type=\"Transpose\"><Params X=\"5\"/></Plugin_0>"), rig.context());
    EXPECT_EQ (dynamic_cast<Transposer*> (rig.matrix.getPluginSlot (0, 0).get().get())->getTransposition(), 5);
    PluginInstaller::readSlot (rig.matrix, 0, 1, element ("<Plugin_1 Type=\"Repeater\"><Params BPM=\"77\" NumSteps=\"3\"/></Plugin_1>"),
                           rig.context());
    auto* repeater = dynamic_cast<RepeaterPattern*> (rig.matrix.getPluginSlot (0, 1).get().get());
    ASSERT_NE (repeater, nullptr);
    EXPECT_EQ (repeater->getSettings().tempo, "77");
    EXPECT_EQ (repeater->getSettings().numSteps, 3);
    // A Repeater read from XML is joined to the shared tempo, so its own setTempo moves the
    // installer's shared value to 90.
    EXPECT_TRUE (repeater->setTempo ("90"));
    EXPECT_EQ (PluginInstaller::getSharedTempo (rig.matrix), 90) << "a loaded Repeater shares its tempo edits";
}

// Reading an OnLoad element with its first table row enabled fires at once. The trigger's output
// goes through onPluginOutput to row 5's port.
TEST (PluginSlot, LoadedTriggerFiresOnTheRowOutput)
{
    PluginRig rig;
    const auto xml = "<Plugin_2 Type=\"OnLoad\"><Params Row_0_State=\"1\" Row_0_NameCcBoxSel=\"0\" Row_0_NoteBoxSel=\"48\""
                     " Row_0_VeloBoxSel=\"99\" Row_0_Name=\"Legato\"/></Plugin_2>";
    PluginInstaller::readSlot (rig.matrix, 5, 2, juce::ValueTree::fromXml (xml), rig.context());
    rig.advance (100); // past the port's own delay for Note Offs

    const auto out = rig.takePluginOutputs();
    // Three plugin outputs are expected, and only the first is checked byte for byte.
    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[0].row, 5);
    EXPECT_EQ (out[0].bytes, (std::vector<juce::uint8> { 0x90, 60, 100 }));

    // On the port of row 5 (port index 5), past the trigger itself.
    std::vector<int> ports;
    // rig.outputs holds what reached the engine's ports. All three messages are on port 5.
    for (const auto& s : rig.outputs.take())
        ports.push_back (s.port);
    EXPECT_EQ (ports, (std::vector<int> { 5, 5, 5 }));
}

// Paints a lone slot view, without a rig, and samples the pixel at (6, 12) to read the state
// colour: empty, then filled, then filled and being edited.
TEST (PluginSlot, SlotPaintsItsState)
{
    MatrixModel matrix;
    ManualEngineClock clock;
    TickScheduler scheduler (clock, false);
    DelayedMessageQueue timer (scheduler);
    // The context is brace-initialised from the timer alone.
    PluginSlotView field (matrix, 0, 0, { timer });
    field.setSize (80, 24);
    const auto colourAt = [&field] { return field.createComponentSnapshot (field.getLocalBounds()).getPixelAt (6, 12); };

    EXPECT_EQ (colourAt(), Palette::emptySlot);
    field.loadPlugin (std::make_unique<OnLoadTrigger> (0, timer));
    EXPECT_EQ (colourAt(), Palette::accent);
    // isBeingEdited is a plain field. The snapshot paints the component afresh, so the new colour
    // shows without a repaint call.
    field.isBeingEdited = true;
    EXPECT_EQ (colourAt(), Palette::low.brighter (0.4f));
    // Empties the slot before the earlier-declared timer, scheduler and clock are destroyed;
    // locals go in reverse order, and the trigger was built on that timer.
    field.loadPlugin (nullptr);
}
