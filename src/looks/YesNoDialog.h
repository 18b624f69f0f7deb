#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small question with "No" on the left and "Yes" on the right in the bottom third.
    A click on "Yes" or the Return key confirms; a click on "No" declines; both close the
    dialog window that holds it. Escape is left to the window, which closes (declining).
    The dialog takes the keyboard focus as soon as it is on screen. */
class YesNoDialog : public juce::Component, public juce::KeyListener
{
public:
    YesNoDialog();
    ~YesNoDialog() override;

    /** Called when the user confirms. */
    std::function<void()> onYes;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    juce::Rectangle<float> getYesArea() const noexcept { return yesArea; }
    juce::Rectangle<float> getNoArea() const noexcept { return noArea; }
    bool isYesHovered() const noexcept { return yesHovered; }
    bool isNoHovered() const noexcept { return noHovered; }

    /** Shows the dialog modally in a dialog window and returns whether the user confirmed.
        Message thread; runs a nested modal loop. */
    static bool ask (std::unique_ptr<YesNoDialog> dialog, const juce::String& title, juce::Component* centreAround);

protected:
    /** Draws the question above the buttons. */
    virtual void paintMessage (juce::Graphics&) = 0;

    /** Draws one button; the default is a rounded rectangle in the accent colour while
        hovered, grey otherwise, with its text at full or 70 % opacity. */
    virtual void paintButton (juce::Graphics&, juce::Rectangle<float> area, bool hovered, const juce::String& text);

private:
    void updateHover (juce::Point<float> position);
    void closeDialogWindow();
    void tryToGrabKeyFocus();

    juce::Rectangle<float> yesArea, noArea;
    bool yesHovered = false, noHovered = false;
    bool focusPending = false;
    juce::Component::SafePointer<juce::Component> listenedWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YesNoDialog)
};
