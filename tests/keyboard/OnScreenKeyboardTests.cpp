#include "Gestures.h"
#include "TestSupport.h"
#include "keyboard/OnScreenKeyboard.h"
#include "looks/Palette.h"

#include <gtest/gtest.h>

#include <thread>

using namespace partivox::test;

namespace
{
/** A window holding the keyboard at the main window's default size (10 pixels per white
    key), that notes which area each paint pass covered. The keyboard lies inside the
    window's edges, so a pass over the whole keyboard is told apart from one of the window. */
struct KeyboardWindow : juce::Component
{
    KeyboardWindow()
    {
        setSize (560, 60);
        keyboard.setBounds (20, 10, 520, 42);
        addAndMakeVisible (keyboard);
        keyboard.onKeyMessage = [this] (const juce::MidiMessage& m) { messages.push_back (m); };
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        // The window system repaints a window whole now and then (after mapping it, say);
        // nothing in the keyboard asks for that, so those passes are not counted.
        if (g.getClipBounds() == getLocalBounds())
            return;
        paintedAreas.push_back (g.getClipBounds());
        // Which keys' insides this pass covered.
        std::vector<int> covered;
        for (int note = KeyboardRange::lowestNote; note <= KeyboardRange::highestNote; ++note)
            if (g.clipRegionIntersects (areaOf (note).reduced (2, 2)))
                covered.push_back (note);
        coveredNotes.push_back (covered);
    }

    juce::Rectangle<int> areaOf (int note) { return getLocalArea (&keyboard, keyboard.getKeyForNote (note)->getBounds()); }

    /** Turns the message loop until nothing has been painted for a while (the window system
        may still be settling the new window), then forgets what was painted. */
    void settle()
    {
        int quiet = 0;
        for (int i = 0; i < 60 && quiet < 6; ++i)
        {
            const auto before = paintedAreas.size();
            pumpMessages (50);
            quiet = paintedAreas.size() == before ? quiet + 1 : 0;
        }
        paintedAreas.clear();
        coveredNotes.clear();
    }

    juce::String describePasses() const
    {
        juce::String text;
        for (const auto& a : paintedAreas)
            text << a.toString() << "; ";
        return text;
    }

    juce::Image snapshot() { return keyboard.createComponentSnapshot (keyboard.getLocalBounds(), true, 1.0f); }
    juce::Colour pixelOf (int note, float fromTop)
    {
        const auto key = keyboard.getKeyForNote (note)->getBounds();
        return snapshot().getPixelAt (key.getCentreX(), key.getY() + (int) (fromTop * (float) key.getHeight()));
    }

    MatrixModel matrix;
    HeldNotes heldNotes;
    OnScreenKeyboard keyboard{heldNotes, matrix};
    std::vector<juce::MidiMessage> messages;
    std::vector<juce::Rectangle<int>> paintedAreas;
    std::vector<std::vector<int>> coveredNotes;
};

juce::String describe (const juce::MidiMessage& m)
{
    return (m.isNoteOn() ? "on " : "off ") + juce::MidiMessage::getMidiNoteName (m.getNoteNumber(), true, true, 3);
}
} // namespace

TEST (HeldNotes, CountsHeldNotesAndKnowsWhichAreDown)
{
    struct Step
    {
        juce::MidiMessage message;
        int count;
        bool sixtyDown, held;
    };
    const Step steps[] = {
        {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 1, true, true},
        {juce::MidiMessage::noteOn (1, 110, (juce::uint8) 90), 2, true, true}, // no key, still counted
        {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 1, false, true},  // velocity 0: a release
        {juce::MidiMessage::noteOff (1, 110), 0, false, false},
        {juce::MidiMessage::controllerEvent (1, 64, 127), 0, false, true}, // the pedal holds
        {juce::MidiMessage::controllerEvent (1, 64, 0), 0, false, false},
        {juce::MidiMessage (0x90, 200, 100), 1, false, true}, // a broken note byte: counted, marks nothing
    };
    HeldNotes notes;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.message.getDescription());
        notes.processMessage (s.message);
        EXPECT_EQ (notes.heldNoteCount.load(), s.count);
        EXPECT_EQ (notes.isNoteDown (60), s.sixtyDown);
        EXPECT_EQ (notes.areNotesHeld(), s.held);
    }
}

TEST (OnScreenKeyboard, Has89KeysLaidOutOnWholePixelsAndReportsTheirCentres)
{
    KeyboardWindow w;
    juce::Array<juce::Point<float>> reported;
    w.keyboard.onKeyPositions = [&] (const juce::Array<juce::Point<float>>& c) { reported = c; };
    w.keyboard.setBounds (20, 10, 1040, 84);

    ASSERT_EQ (reported.size(), 89);
    EXPECT_EQ (w.keyboard.getKeyForNote (21)->getName(), juce::String ("A"));
    EXPECT_EQ (w.keyboard.getKeyForNote (109)->getName(), juce::String ("C#"));
    EXPECT_EQ (w.keyboard.getKeyForNote (60)->getBounds(), juce::Rectangle<int> (460, 0, 20, 84)) << "C3: the 24th white key";
    // A black key sits on the boundary after the white key before it, 0.74 of a white key wide.
    EXPECT_EQ (w.keyboard.getKeyForNote (61)->getBounds(), juce::Rectangle<int> ((int) (480 - 0.37f * 20), 0, 14, 58));
    EXPECT_EQ (w.keyboard.getKeyForNote (108)->getRight(), 1040);
    for (int i = 0; i < 89; ++i)
        EXPECT_EQ (reported[i], w.keyboard.getKeyForNote (21 + i)->getBounds().toFloat().getCentre());
}

TEST (OnScreenKeyboard, ADragPlaysTheKeysOneAfterAnotherAndTheReleaseEndsTheLastOne)
{
    KeyboardWindow w;
    Gestures gestures (w);
    auto& kb = w.keyboard;
    // Along the upper part, where the black keys are: from C3 to E3.
    const auto y = 0.3f * (float) kb.getHeight();
    const auto from = (float) kb.getKeyForNote (60)->getX() + 2.0f;
    const auto to = (float) kb.getKeyForNote (64)->getBounds().getCentreX();

    gestures.move (kb, {from, y});
    gestures.press (kb, {from, y});
    for (auto x = from; x <= to; x += 1.0f)
        gestures.drag (kb, {x, y});
    EXPECT_TRUE (kb.getKeyForNote (64)->isDown);
    gestures.release (kb, {to, y});

    juce::StringArray heard;
    for (const auto& m : w.messages)
    {
        heard.add (describe (m));
        EXPECT_EQ (m.getChannel(), 1);
        EXPECT_EQ (m.getVelocity(), 95);
    }
    EXPECT_EQ (heard, juce::StringArray (
                          {"on C3", "off C3", "on C#3", "off C#3", "on D3", "off D3", "on D#3", "off D#3", "on E3", "off E3"}));
    for (int note = 21; note <= 109; ++note)
        EXPECT_FALSE (kb.getKeyForNote (note)->isDown) << "no key stays down: " << note;

    // Dragged off the keyboard, the key goes up at once; nothing plays out there.
    w.messages.clear();
    gestures.press (kb, {to, y});
    gestures.drag (kb, {to, -30.0f});
    gestures.release (kb, {to, -30.0f});
    heard.clear();
    for (const auto& m : w.messages)
        heard.add (describe (m));
    EXPECT_EQ (heard, juce::StringArray ({"on E3", "off E3"}));
}

TEST (OnScreenKeyboard, NotesFromAnotherThreadLightTheirKeysInOnePassThatCoversOnlyThem)
{
    KeyboardWindow w;
    Gestures gestures (w);
    w.settle();

    // One note: the pass covers that key and nothing else.
    std::thread ([&] { w.heldNotes.processMessage (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100)); }).join();
    pumpMessages (100);
    ASSERT_EQ (w.paintedAreas.size(), 1u) << w.describePasses();
    EXPECT_EQ (w.paintedAreas[0], w.areaOf (62));
    EXPECT_EQ (w.coveredNotes[0], (std::vector<int>{61, 62, 63})) << "D3 and the black keys that lie over its edges";
    EXPECT_EQ (w.pixelOf (62, 0.5f), Palette::accent);
    std::thread ([&] { w.heldNotes.processMessage (juce::MidiMessage::noteOff (1, 62)); }).join();
    w.settle();

    // A chord: one pass for all its keys, none for the keys between them.
    std::thread (
        [&]
        {
            for (int note : {60, 64, 67})
                w.heldNotes.processMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
        })
        .join();
    pumpMessages (100);
    ASSERT_EQ (w.paintedAreas.size(), 1u);
    const auto& covered = w.coveredNotes[0];
    for (int note : {60, 64, 67})
        EXPECT_NE (std::find (covered.begin(), covered.end(), note), covered.end()) << note;
    for (int note : {62, 65, 69})
        EXPECT_EQ (std::find (covered.begin(), covered.end(), note), covered.end()) << note;

    for (int note : {60, 64, 67})
        EXPECT_EQ (w.pixelOf (note, 0.5f), Palette::accent) << "lit in the zone colour";
    EXPECT_EQ (w.pixelOf (62, 0.5f), juce::Colours::white);
}

TEST (OnScreenKeyboard, ZonesFollowTheSplitsAndTheRange)
{
    KeyboardWindow w;
    w.matrix.setPolyRange (48, 84);
    w.matrix.setSplitActive (MatrixModel::lowerSplitVoice, true, true);
    // Marked keys show their zone's colour.
    for (int note = 40; note <= 90; ++note)
        w.heldNotes.processMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
    w.heldNotes.deliverPendingChanges();

    struct Case
    {
        int note;
        juce::Colour zone;
    };
    const Case lowOnly[] = {{40, Palette::low},    {47, Palette::low},    {48, Palette::low},
                            {49, Palette::accent}, {84, Palette::accent}, {90, Palette::accent}};
    for (const auto& c : lowOnly)
        EXPECT_EQ (w.pixelOf (c.note, 0.5f), c.zone) << "with Low on, note " << c.note;

    w.matrix.setSplitActive (MatrixModel::upperSplitVoice, true, true);
    const Case both[] = {{48, Palette::low}, {83, Palette::accent}, {84, Palette::melody}, {90, Palette::melody}};
    for (const auto& c : both)
        EXPECT_EQ (w.pixelOf (c.note, 0.5f), c.zone) << "with both on, note " << c.note;

    // Unmarked black keys fade from dark to their zone.
    for (int note = 40; note <= 90; ++note)
        w.heldNotes.processMessage (juce::MidiMessage::noteOff (1, note));
    w.heldNotes.deliverPendingChanges();
    const auto tint = [&] (int note) { return w.pixelOf (note, 0.95f); };
    EXPECT_GT (tint (46).getGreen(), tint (46).getBlue()) << "A#1 fades to the low green";
    EXPECT_GT (tint (49).getBlue(), tint (49).getGreen()) << "C#2 fades to the accent blue";
    EXPECT_EQ (w.pixelOf (60, 0.5f), juce::Colours::white);
}

TEST (OnScreenKeyboard, RangeEndsAreMarkedWhileTheirSplitIsOn)
{
    KeyboardWindow w;
    w.matrix.setSplitActive (MatrixModel::upperSplitVoice, true, true);
    w.matrix.setPolyRange (50, 70);
    w.keyboard.markRangeEnds (50, 70);
    EXPECT_FALSE (w.keyboard.isMarked (50)) << "\"Low\" is off";
    EXPECT_TRUE (w.keyboard.isMarked (70));
    EXPECT_EQ (w.pixelOf (70, 0.5f), Palette::melody);

    w.heldNotes.processMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    w.keyboard.clearRangeMarks();
    EXPECT_FALSE (w.keyboard.isMarked (70));
    EXPECT_TRUE (w.keyboard.isMarked (64)) << "a key held on an input stays lit";
}
