#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One page button of the perform page: a dot, filled for the page shown and outlined for
    the others. Its toggle state is set from the page shown, never read back. Message thread. */
class PageDotButton : public juce::Button
{
public:
    explicit PageDotButton (int page);

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};

/** The row of page buttons under the perform page's grid. A click on a dot asks for its
    page; the dots follow the page shown, however it changed (a dot, a swipe, the tablet).
    Message thread. */
class PageSelector : public juce::Component
{
public:
    explicit PageSelector (int numPages);

    /** A dot was clicked; set by the page. */
    std::function<void (int page)> onPageChosen;

    /** Lights the dot of the page shown, without notification. */
    void showPage (int page);

    int getNumPages() const noexcept { return buttons.size(); }
    PageDotButton& getButton (int page) { return *buttons[page]; }

    void resized() override;

private:
    juce::OwnedArray<PageDotButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageSelector)
};
