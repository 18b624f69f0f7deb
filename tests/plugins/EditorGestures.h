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

    /** Lets the left button go at a point of `target`, or where the pointer is, and lets
        what the gesture set off happen. */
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

    /** Clicks a label so that its text field opens, and returns the field (nullptr when it
        did not open or has already closed).

        A label's field stays open only while it has the keyboard focus, and the tests that
        run beside this one on the same display may take the focus at any time. So from the
        click to the last key, no other event is let in: the focus the click gave stays. */
    juce::TextEditor* openField (juce::Label& label)
    {
        const auto p = positionOf (label, {});
        send (p, {}, 1000);
        send (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1);
        send (p, {}, 10);
        return label.getCurrentTextEditor();
    }

    /** Types each character into an open field, then presses return, as the keyboard focus
        delivers the keys. `typed` receives the field's text before return. False when the
        field closed on the way (it never had, or lost, the keyboard focus). */
    bool typeAndReturn (juce::TextEditor& field, const juce::String& text, juce::String* typed = nullptr)
    {
        juce::Component::SafePointer<juce::TextEditor> safe (&field);
        for (auto c : text)
        {
            if (safe == nullptr)
                return false;
            safe->keyPressed (juce::KeyPress (0, juce::ModifierKeys(), c));
        }
        if (safe == nullptr)
            return false;
        if (typed != nullptr)
            *typed = safe->getText();
        safe->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (10);
        return true;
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
