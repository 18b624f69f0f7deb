#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OnScreenKeyboard;

/** One key of the on-screen keyboard, named after its note ("C", "C#", …). It draws itself
    from the keyboard's state: its zone colour, whether it is marked (the note is down on an
    input, or it ends the poly range being dragged), pressed with the mouse or under the
    mouse. The keyboard handles the mouse for all keys. Message thread. */
class KeyboardKey : public juce::Component
{
public:
    KeyboardKey (OnScreenKeyboard& keyboard, int noteNumber);

    const int noteNumber;
    const bool isBlack;

    /** Pressed with the mouse. */
    bool isDown = false;

    /** The note's name: "C", "C#", … "B". */
    static juce::String noteNameOf (int noteNumber);
    /** "C3" for note 60: the octave is int (note / 12 - 2). */
    static juce::String octaveNameOf (int noteNumber);

    void paint (juce::Graphics&) override;

private:
    OnScreenKeyboard& keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardKey)
};
