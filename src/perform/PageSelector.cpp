/*
 * Draws the perform page's page dots and reports clicks. A click only asks for a page through
 * onPageChosen; the lit dot changes once the owner calls showPage back.
 */
#include "perform/PageSelector.h"

#include "perform/PerformGeometry.h"

PageDotButton::PageDotButton (int page) : juce::Button (juce::String (page))
{
    // A click hands the keyboard focus to the main window, whose shortcuts need it.
    setWantsKeyboardFocus (false);
}

void PageDotButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto area = getLocalBounds().toFloat();
    // The dot is inset by 20 % of the button's width on every side, so a 20 by 20 px button gets a
    // 12 by 12 px dot.
    const auto dot = area.reduced (0.2f * area.getWidth());
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    if (getToggleState())
        g.fillEllipse (dot);
    else
        g.drawEllipse (dot.reduced (0.5f), 1.0f);
}

PageSelector::PageSelector (int numPages)
{
    setName ("PageSelector");
    for (int page = 0; page < numPages; ++page)
    {
        auto* button = buttons.add (new PageDotButton (page));
        button->onClick = [this, page]
        {
            if (onPageChosen != nullptr)
                onPageChosen (page);
        };
        addAndMakeVisible (button);
    }
    // The first dot is lit until the owner shows its page.
    showPage (0);
}

void PageSelector::showPage (int page)
{
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == page, juce::dontSendNotification);
}

void PageSelector::resized()
{
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (PerformGeometry::buttonInSelector (getWidth(), getHeight(), buttons.size(), i));
}
