#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small modal dialog of the program's look: a message above one or more buttons that it
    draws itself. A mouse release on a button chooses it; Return chooses the default button;
    Escape is left to the dialog window, which closes without a choice. Choosing closes the
    dialog window that holds it. The dialog takes the keyboard focus as soon as it is on
    screen, and also hears the keys of its window, so Return works wherever the focus is.
    Message thread. */
class ButtonDialog : public juce::Component, public juce::KeyListener
{
public:
    ~ButtonDialog() override;

    /** Called with the index of the chosen button, before the window closes. */
    std::function<void (int)> onChoice;

    int getNumButtons() const noexcept { return (int) buttons.size(); }
    juce::Rectangle<float> getButtonArea (int index) const { return buttons[(size_t) index].area; }
    bool isButtonHovered (int index) const { return buttons[(size_t) index].hovered; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    /** Shows the dialog modally in a dialog window and returns the index chosen, or -1 when
        the window was closed without a choice. Runs a nested modal loop. */
    static int runModal (std::unique_ptr<ButtonDialog> dialog, const juce::String& title, juce::Component* centreAround,
                         juce::Colour windowBackground);

protected:
    ButtonDialog (juce::StringArray buttonTexts, int defaultButton);

    void setButtonArea (int index, juce::Rectangle<float> area) { buttons[(size_t) index].area = area; }

    /** Fills the background and draws the message; the buttons are drawn over it. */
    virtual void paintMessage (juce::Graphics&) = 0;

    /** Draws one button; the default is a rounded rectangle in the accent colour while
        hovered (with a white outline) and grey otherwise, its text at full or 70 % opacity. */
    virtual void paintButton (juce::Graphics&, int index, juce::Rectangle<float> area, bool hovered, const juce::String& text);

private:
    struct Button
    {
        juce::String text;
        juce::Rectangle<float> area;
        bool hovered = false;
    };

    void updateHover (juce::Point<float> position);
    void choose (int index);
    void tryToGrabKeyFocus();

    std::vector<Button> buttons;
    const int defaultButton;
    bool focusPending = false;
    juce::Component::SafePointer<juce::Component> listenedWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonDialog)
};
