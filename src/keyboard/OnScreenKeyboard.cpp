/*
 * Builds and lays out the 89 keys, colours and marks them from the matrix model and the held-note
 * model, and turns mouse presses into note messages. The keys hold no logic: each paint calls back
 * into zoneColourFor, isMarked and getHoveredKey, so this class repaints a key whenever the state
 * they read changes, one note at a time for held-note bursts and range marks, or all keys on a
 * split or range change. All mouse events are handled here against key bounds found by getKeyAt,
 * and every press or release goes through setKeyDown, the only place that sends a note message.
 */
#include "keyboard/OnScreenKeyboard.h"

#include "looks/Palette.h"

OnScreenKeyboard::OnScreenKeyboard (HeldNotes& h, MatrixModel& m) : heldNotes (h), matrix (m)
{
    setName ("OnScreenKeyboard");
    // Key i plays note 21 + i, so the array stays in note order, which getKeyForNote and
    // getKeyCentres rely on.
    for (int i = 0; i < KeyboardRange::numKeys; ++i)
        keys[(size_t) i] = std::make_unique<KeyboardKey> (*this, KeyboardRange::lowestNote + i);

    // Black keys lie over the white ones.
    for (auto& key : keys)
        if (!key->isBlack)
            addAndMakeVisible (*key);
    // Adding the black keys second puts them above the whites in z-order, so they paint over the
    // white keys they overlap.
    for (auto& key : keys)
        if (key->isBlack)
            addAndMakeVisible (*key);

    heldNotes.addListener (this);
    matrix.addListener (this);
}

OnScreenKeyboard::~OnScreenKeyboard()
{
    // The listeners are removed first so no notification reaches a keyboard being torn down; the
    // releases below still send note-offs through onKeyMessage.
    matrix.removeListener (this);
    heldNotes.removeListener (this);
    // A key still held with the mouse must not sound on after the keyboard has gone.
    for (auto& key : keys)
        if (key->isDown)
            setKeyDown (*key, false);
}

KeyboardKey* OnScreenKeyboard::getKeyForNote (int note) const
{
    const auto index = note - KeyboardRange::lowestNote;
    // Notes 21..109 map to indices 0..88; note 20 or 110 gives nullptr, which lets repaintNote
    // ignore -1 marks and notes off the keyboard.
    return index >= 0 && index < KeyboardRange::numKeys ? keys[(size_t) index].get() : nullptr;
}

KeyboardKey* OnScreenKeyboard::getKeyAt (juce::Point<float> position) const
{
    // Black keys are searched first because they overlap the upper part of the white keys; a point
    // on a black key must not hit the white one below.
    for (auto& key : keys)
        if (key->isBlack && key->getBounds().toFloat().contains (position))
            return key.get();
    for (auto& key : keys)
        if (!key->isBlack && key->getBounds().toFloat().contains (position))
            return key.get();
    return nullptr;
}

juce::Array<juce::Point<float>> OnScreenKeyboard::getKeyCentres() const
{
    juce::Array<juce::Point<float>> centres;
    for (auto& key : keys)
        centres.add (key->getBounds().toFloat().getCentre());
    return centres;
}

juce::Colour OnScreenKeyboard::zoneColourFor (int note) const
{
    const auto [start, end] = matrix.getPolyRange();
    const auto [lowOn, melOn] = matrix.getSplitStates();
    // Low is tested before Mel, so a note meeting both conditions gets the low colour. With a
    // range of 48 to 72 and both splits on, note 48 is low, 60 accent and 72 melody.
    if (lowOn && note <= start)
        return Palette::low;
    if (melOn && note >= end)
        return Palette::melody;
    return Palette::accent;
}

bool OnScreenKeyboard::isMarked (int note) const
{
    return heldNotes.isNoteDown (note) || note == rangeStartMark || note == rangeEndMark;
}

void OnScreenKeyboard::markRangeEnds (int start, int end)
{
    const auto [lowOn, melOn] = matrix.getSplitStates();
    // An end whose split is off is stored as -1, which matches no key, so it shows no mark.
    const auto newStart = lowOn ? start : -1;
    const auto newEnd = melOn ? end : -1;
    // Old and new marks are repainted before the fields change; repaint only schedules a paint,
    // which later reads the new values, so the old keys lose their mark and the new ones gain it.
    for (auto note : {rangeStartMark, rangeEndMark, newStart, newEnd})
        repaintNote (note);
    rangeStartMark = newStart;
    rangeEndMark = newEnd;
}

void OnScreenKeyboard::notesChanged (const HeldNotes::NoteSet& changed)
{
    // Only notes 21..109 are looked at; changes to notes off the keyboard are dropped.
    for (int note = KeyboardRange::lowestNote; note <= KeyboardRange::highestNote; ++note)
        if (changed.test ((size_t) note))
            repaintNote (note);
}

void OnScreenKeyboard::repaintNote (int note)
{
    if (auto* key = getKeyForNote (note))
        key->repaint();
}

void OnScreenKeyboard::repaintKeys()
{
    for (auto& key : keys)
        key->repaint();
}

void OnScreenKeyboard::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // g is the exact width per white key: 1000 px over 52 white keys gives about 19.23.
    const auto g = (float) width / (float) KeyboardRange::whiteKeyCount;

    // White keys side by side, each a whole number of pixels wide.
    int x = 0;
    KeyboardKey* previousWhite = nullptr;
    for (auto& key : keys)
    {
        if (key->isBlack)
            continue;
        // Each white key takes the truncated width, 19 px in that example, so the row ends at 988
        // px; the jmin and jmax clip the last keys to the width, giving zero width once it runs
        // out.
        const auto w = juce::jmin ((int) g, width - x);
        key->setBounds (x, 0, juce::jmax (0, w), height);
        x += w;
    }
    // Each black key on the boundary after the white key before it.
    for (auto& key : keys)
    {
        if (!key->isBlack)
        {
            previousWhite = key.get();
            continue;
        }
        // Skips a black key with no white key before it; the lowest note, 21, is white, so each
        // black key here has one.
        if (previousWhite == nullptr)
            continue;
        const auto& white = previousWhite->getBounds();
        // The black key is 0.74 g wide, centred on the right edge of the white key before it, and
        // 70 % as tall; with g about 19.23 it is 14 px wide and starts about 7 px left of that
        // edge.
        key->setBounds ((int) ((float) white.getRight() - 0.37f * g), white.getY(), (int) (0.74f * g),
                        (int) (0.7f * (float) white.getHeight()));
    }

    // Reported after both passes, so the centres include the black keys' new bounds.
    if (onKeyPositions != nullptr)
        onKeyPositions (getKeyCentres());
}

void OnScreenKeyboard::setKeyDown (KeyboardKey& key, bool down)
{
    key.isDown = down;
    key.repaint();
    // Note-on and note-off both carry the same fixed velocity of 95, on channel 1.
    const auto velocity = (juce::uint8) mouseVelocity;
    const auto message =
        down ? juce::MidiMessage::noteOn (1, key.noteNumber, velocity) : juce::MidiMessage::noteOff (1, key.noteNumber, velocity);
    if (onKeyMessage != nullptr)
        onKeyMessage (message);
}

void OnScreenKeyboard::setHovered (KeyboardKey* key)
{
    // Repaints only when the hovered key changes, and then both the old and the new key, so the
    // highlight moves.
    if (key == hoveredKey)
        return;
    if (hoveredKey != nullptr)
        hoveredKey->repaint();
    hoveredKey = key;
    if (hoveredKey != nullptr)
        hoveredKey->repaint();
}

void OnScreenKeyboard::mouseDown (const juce::MouseEvent& e)
{
    keyUnderMouse = getKeyAt (e.position);
    setHovered (keyUnderMouse);
    // A key already down is not pressed again, so a press never sends a second note-on for it.
    if (keyUnderMouse != nullptr && !keyUnderMouse->isDown)
        setKeyDown (*keyUnderMouse, true);
}

void OnScreenKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    auto* key = getKeyAt (e.position);
    setHovered (key);
    // Moving within the same key, or staying off the keys, changes nothing more.
    if (key == keyUnderMouse)
        return;
    // Leaving a key lets it up; entering one plays it: a drag plays the keys one by one.
    if (keyUnderMouse != nullptr && keyUnderMouse->isDown)
        setKeyDown (*keyUnderMouse, false);
    // key is nullptr when the drag leaves the keys; the previous key is then only released.
    if (key != nullptr && !key->isDown)
        setKeyDown (*key, true);
    keyUnderMouse = key;
}

void OnScreenKeyboard::mouseUp (const juce::MouseEvent& e)
{
    // The release ends the note under the pointer, wherever the press began, and any other
    // key still down with it: no key stays stuck.
    keyUnderMouse = nullptr;
    for (auto& key : keys)
        if (key->isDown)
            setKeyDown (*key, false);
    // Hover is worked out again after the release, so the key under the pointer keeps its
    // highlight.
    setHovered (getKeyAt (e.position));
}

void OnScreenKeyboard::mouseMove (const juce::MouseEvent& e)
{
    setHovered (getKeyAt (e.position));
}

void OnScreenKeyboard::mouseExit (const juce::MouseEvent&)
{
    setHovered (nullptr);
}
