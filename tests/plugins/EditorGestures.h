#pragma once

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace partivox::test
{
/** Shows a component as a window of its own (under Xvfb) and sends it the gestures a person
    makes: mouse input goes through the window's peer, so the framework finds the component
    under the pointer and delivers the events as it does for real input; keys go to the
    component that a click gave the keyboard to (a label's text field, say).

    A press comes a second after the gesture before it, so that no two clicks make a double
    click, and the rest of the gesture follows within milliseconds (a press held longer
    counts as a drag for the framework). */
class EditorGestures
{
public:
    explicit EditorGestures (juce::Component& c) : window (c)
    {
        window.setVisible (true);
        window.addToDesktop (0);
        pumpMessages (20);
    }

    ~EditorGestures()
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    /** Left-button press at a point of `target` (its centre by default). */
    void press (juce::Component& target, std::optional<juce::Point<float>> at = {})
    {
        const auto p = positionOf (target, at);
        send (p, {}, 1000);
        send (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1);
    }

    /** Moves the pressed pointer to a point of `target`. */
    void drag (juce::Component& target, juce::Point<float> at)
    {
        send (positionOf (target, at), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 10);
    }

    /** Lets the left button go at a point of `target`, or where the pointer is. */
    void release (juce::Component& target, std::optional<juce::Point<float>> at = {})
    {
        send (positionOf (target, at), {}, 10);
        pumpMessages (5);
    }

    void click (juce::Component& target, std::optional<juce::Point<float>> at = {})
    {
        press (target, at);
        release (target, at);
    }

    /** Presses a key on `target` (a text field), as the keyboard focus delivers it. */
    bool key (juce::Component& target, const juce::KeyPress& keyPress)
    {
        const auto used = target.keyPressed (keyPress);
        pumpMessages (5);
        return used;
    }

    /** Types each character of the text into `target`. */
    void type (juce::Component& target, const juce::String& text)
    {
        for (auto c : text)
            key (target, juce::KeyPress (0, juce::ModifierKeys(), c));
    }

private:
    juce::Point<float> positionOf (juce::Component& target, std::optional<juce::Point<float>> at) const
    {
        const auto local = at.value_or (target.getLocalBounds().toFloat().getCentre());
        return window.getLocalPoint (&target, local);
    }

    void send (juce::Point<float> position, juce::ModifierKeys buttons, int millisecondsLater)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr) << "the component is not on the desktop";
        time += millisecondsLater;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace partivox::test
