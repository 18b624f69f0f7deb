#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Do you really want to quit?" question: "No" on the left, "Yes" on the right
    in the bottom third. It closes the dialog window that holds it. */
class CloseDialog : public juce::Component, public juce::KeyListener
{
public:
    CloseDialog();
    ~CloseDialog() override;

    std::function<void()> onYes;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    juce::Rectangle<float> getYesArea() const noexcept { return yesArea; }
    juce::Rectangle<float> getNoArea() const noexcept { return noArea; }
    bool isYesHovered() const noexcept { return yesHovered; }
    bool isNoHovered() const noexcept { return noHovered; }

private:
    void updateHover (juce::Point<float> position);
    void closeDialogWindow();
    void tryToGrabKeyFocus();

    juce::Rectangle<float> yesArea, noArea;
    bool yesHovered = false, noHovered = false;
    bool focusPending = false;
    juce::Component::SafePointer<juce::Component> listenedWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseDialog)
};
