#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace partivox::test
{
/** The gestures every GUI test speaks: presses, drags, releases, clicks and keys, sent
    through the window's peer as the framework delivers real ones (hit testing, mouse
    capture, focus and key listeners all take part). The window is put on the desktop;
    positions are given in the coordinates of the component they aim at. */
class Gestures
{
public:
    explicit Gestures (juce::Component& window) : top (window)
    {
        if (! top.isOnDesktop())
            top.addToDesktop (0);
        top.setVisible (true);
    }

    void press (juce::Component& target, juce::Point<float> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        held = button;
        send (target, at, held);
    }

    void drag (juce::Component& target, juce::Point<float> to) { send (target, to, held); }

    void release (juce::Component& target, juce::Point<float> at)
    {
        send (target, at, {});
        held = {};
    }

    void move (juce::Component& target, juce::Point<float> to) { send (target, to, {}); }

    void click (juce::Component& target, juce::Point<float> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        move (target, at);
        press (target, at, button);
        release (target, at);
    }

    /** Two clicks at the same point in quick succession: the framework's double click. */
    void doubleClick (juce::Component& target, juce::Point<float> at)
    {
        click (target, at);
        click (target, at);
    }

    /** Lets the gestures' clock run on, so that the next click does not pair with the last
        one into a double click (the framework pairs clicks within 400 ms). */
    void letTimePass (int milliseconds) { time += milliseconds; }

    /** The mouse wheel turned over the target by deltaY (positive: away from the player). */
    void wheel (juce::Component& target, juce::Point<float> at, float deltaY)
    {
        auto* peer = top.getPeer();
        if (peer == nullptr)
            return;
        move (target, at);
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        time += 10;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, top.getLocalPoint (&target, at), time, details);
    }

    /** Types the text into whatever holds the keyboard focus, one key stroke per character. */
    void type (const juce::String& text)
    {
        for (auto c : text)
            key (juce::KeyPress ((int) c, {}, c));
    }

    /** A click in the middle of the target. */
    void click (juce::Component& target) { click (target, target.getLocalBounds().toFloat().getCentre()); }
    void rightClick (juce::Component& target)
    {
        click (target, target.getLocalBounds().toFloat().getCentre(), juce::ModifierKeys::rightButtonModifier);
    }

    /** Gives the component the keyboard focus, as a click into the window would, and waits
        until the window system has granted it. */
    bool focus (juce::Component& target)
    {
        top.toFront (true);
        for (int i = 0; i < 100 && ! target.hasKeyboardFocus (true); ++i)
        {
            target.grabKeyboardFocus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        return target.hasKeyboardFocus (true);
    }

    /** One key stroke: down, the press itself, up. Returns whether the press was consumed. */
    bool key (const juce::KeyPress& keyPress)
    {
        const bool consumed = keyDown (keyPress);
        keyUp();
        return consumed;
    }

    /** A key goes down (and is pressed); it stays held until keyUp(). */
    bool keyDown (const juce::KeyPress& keyPress)
    {
        auto* peer = top.getPeer();
        if (peer == nullptr)
            return false;
        juce::ModifierKeys::currentModifiers = keyPress.getModifiers().withoutMouseButtons();
        peer->handleKeyUpOrDown (true);
        return peer->handleKeyPress (keyPress);
    }

    void keyUp()
    {
        if (auto* peer = top.getPeer())
            peer->handleKeyUpOrDown (false);
        juce::ModifierKeys::currentModifiers = {};
    }

    bool key (int keyCode, juce::ModifierKeys modifiers = {}) { return key (juce::KeyPress (keyCode, modifiers, 0)); }

    /** Types the characters into an open text field, then presses Return (or Escape), as the
        keyboard focus delivers keys to it. The keys go straight to the field: another test
        on the same display may take the window's focus at any time, and a field that loses
        the focus closes. False when the field closed on the way. */
    static bool typeInto (juce::TextEditor& field, const juce::String& text, int finalKey = juce::KeyPress::returnKey)
    {
        juce::Component::SafePointer<juce::TextEditor> safe (&field);
        for (auto c : text)
        {
            if (safe == nullptr)
                return false;
            safe->keyPressed (juce::KeyPress (0, {}, c));
        }
        if (safe == nullptr)
            return false;
        safe->keyPressed (juce::KeyPress (finalKey));
        return true;
    }

private:
    void send (juce::Component& target, juce::Point<float> at, juce::ModifierKeys buttons)
    {
        auto* peer = top.getPeer();
        if (peer == nullptr)
            return;
        const auto inPeer = top.getLocalPoint (&target, at);
        time += 10;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& top;
    juce::ModifierKeys held;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace partivox::test
