#pragma once

#include "keyboard/HeldNotes.h"
#include "keyboard/KeyboardKey.h"
#include "keyboard/KeyboardRange.h"
#include "matrix/MatrixModel.h"

#include <array>
#include <functional>
#include <memory>

/** The on-screen keyboard: 89 keys from note 21 to note 109 (C#7), coloured by zone
    (the poly range in the accent colour, the notes at or below its start in the low colour
    while "Low" is on, those at or above its end in the melody colour while "Mel" is on). It
    marks the notes that are down on the inputs (from the keyboard model, a burst in one
    repaint of just those keys) and, while the poly range slider is dragged, the key of each
    range end whose split is on.

    Keys can be played with the mouse, a drag going from key to key; each key that goes down
    or up offers a note-on or note-off (channel 1, velocity 95) to onKeyMessage, and the
    release ends the note under the pointer. After every layout the keys' centres go to
    onKeyPositions, so the poly range slider can stand on them. Message thread. */
class OnScreenKeyboard : public juce::Component, private HeldNotes::Listener, private MatrixModel::Listener
{
public:
    static constexpr int mouseVelocity = 95;

    OnScreenKeyboard (HeldNotes& heldNotes, MatrixModel& matrix);
    ~OnScreenKeyboard() override;

    /** A key played with the mouse went down or up. */
    std::function<void (const juce::MidiMessage&)> onKeyMessage;
    /** The keys' centres in key order, after every layout. */
    std::function<void (const juce::Array<juce::Point<float>>&)> onKeyPositions;

    /** Marks the key of the range's start while "Low" is on and that of its end while "Mel"
        is on (the poly range slider is being dragged). */
    void markRangeEnds (int start, int end);
    void clearRangeMarks() { markRangeEnds (-1, -1); }

    int getNumKeys() const noexcept { return KeyboardRange::numKeys; }
    /** The key of a note, nullptr off the keyboard. */
    KeyboardKey* getKeyForNote (int note) const;
    /** The key under a point (black keys lie over white ones), nullptr off the keys. */
    KeyboardKey* getKeyAt (juce::Point<float> position) const;
    juce::Array<juce::Point<float>> getKeyCentres() const;

    juce::Colour zoneColourFor (int note) const;
    /** Down on an input, or the end of the range being dragged. */
    bool isMarked (int note) const;
    const KeyboardKey* getHoveredKey() const noexcept { return hoveredKey; }

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void notesChanged (const HeldNotes::NoteSet&) override;
    void splitActiveChanged (int) override { repaintKeys(); }
    void polyRangeChanged() override { repaintKeys(); }

    void setKeyDown (KeyboardKey&, bool down);
    void setHovered (KeyboardKey*);
    void repaintKeys();
    void repaintNote (int note);

    HeldNotes& heldNotes;
    MatrixModel& matrix;
    std::array<std::unique_ptr<KeyboardKey>, KeyboardRange::numKeys> keys;
    KeyboardKey* keyUnderMouse = nullptr;
    KeyboardKey* hoveredKey = nullptr;
    int rangeStartMark = -1, rangeEndMark = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnScreenKeyboard)
};
