#pragma once

#include "matrix/MatrixModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** The poly range slider, laid over the on-screen keyboard so that its two handles stand
    on the keys of the range's ends. It shows the model's range: the band below the start
    in the low colour with the start's handle while "Low" is on, the band above the end in
    the melody colour with the end's handle while "Mel" is on. A handle whose split is off
    is not drawn, yet its place still takes a drag.

    Dragging a handle moves its end to the key nearest the pointer and pushes the other end
    along rather than letting the range turn over. Message thread. */
class PolyRangeSlider : public juce::Component
{
public:
    /** The note of the keyboard's first key; key i stands for note firstNote + i. */
    static constexpr int firstNote = 21;
    /** A handle's width in slider heights. */
    static constexpr float handleWidth = 2.2f;

    explicit PolyRangeSlider (MatrixModel& matrix);

    /** The keys' centres along the slider, in key order (the keyboard's layout reports them;
        the slider lies over the keyboard, so both measure x alike). */
    void setKeyCentres (juce::Array<float> centres);
    const juce::Array<float>& getKeyCentres() const noexcept { return keyCentres; }

    /** Where a handle for the note stands; nullopt without keys. */
    std::optional<juce::Rectangle<float>> getHandleArea (int note) const;

    /** Called on every drag step with the new range, and when the handle is let go. */
    std::function<void (int start, int end)> onRangeDragged;
    std::function<void()> onRangeReleased;
    /** Called after each change a gesture made (the remote follows). */
    std::function<void()> onChangedByUser;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    enum class Grab
    {
        none,
        start,
        end
    };

    /** The note of the key nearest to x (the first of two equally near). */
    int noteNearest (float x) const;
    float centreOf (int note) const;

    MatrixModel& matrix;
    juce::Array<float> keyCentres;
    Grab grabbed = Grab::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolyRangeSlider)
};
