/*
 * Implements a self-drawn dialog whose subclass paints the message and places the buttons through
 * setButtonArea; this class tracks hover, turns a release or Return into a choice and closes the
 * enclosing dialog window. Keys reach keyPressed both from the dialog itself and from its
 * top-level window, whose listener is moved whenever the parent hierarchy changes. Focus is
 * grabbed once the dialog is showing, retried on a short timer until then. runModal wraps any
 * existing onChoice to record the index and returns it after the nested modal loop ends.
 */
#include "looks/ButtonDialog.h"

#include "looks/Palette.h"

ButtonDialog::ButtonDialog (juce::StringArray texts, int defaultIndex) : defaultButton (defaultIndex)
{
    // Areas start empty, so no button can be hit or hovered until a subclass calls setButtonArea.
    for (const auto& text : texts)
        buttons.push_back ({ text, {}, false });
    // The dialog hears its own keys through the same keyPressed it uses for its window.
    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

ButtonDialog::~ButtonDialog()
{
    removeKeyListener (this);
    // The SafePointer is null once the window has been deleted, so nothing is removed from a
    // component that is gone.
    if (auto* window = listenedWindow.getComponent())
        window->removeKeyListener (this);
}

void ButtonDialog::paint (juce::Graphics& g)
{
    paintMessage (g);
    // Buttons are painted after the message, in index order, on top of it.
    for (int i = 0; i < getNumButtons(); ++i)
        paintButton (g, i, buttons[(size_t) i].area, buttons[(size_t) i].hovered, buttons[(size_t) i].text);
}

void ButtonDialog::paintButton (juce::Graphics& g, int, juce::Rectangle<float> area, bool hovered, const juce::String& text)
{
    const auto corner = area.getHeight() * 0.15f;
    g.setColour (hovered ? Palette::accent : Palette::control);
    g.fillRoundedRectangle (area, corner);
    if (hovered)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (area, corner, 1.0f);
    }
    // 0xb3 is 179 of 255, about 70 % opacity for a label that is not hovered.
    g.setColour (juce::Colours::white.withAlpha (hovered ? (juce::uint8) 0xff : (juce::uint8) 0xb3));
    g.setFont (Fonts::regular (area.getHeight() * 0.7f));
    g.drawText (text, area, juce::Justification::centred, false);
}

void ButtonDialog::updateHover (juce::Point<float> position)
{
    for (auto& b : buttons)
        b.hovered = b.area.contains (position);
}

void ButtonDialog::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
    repaint();
}

void ButtonDialog::mouseExit (const juce::MouseEvent&)
{
    for (auto& b : buttons)
        b.hovered = false;
    repaint();
}

void ButtonDialog::mouseUp (const juce::MouseEvent& e)
{
    updateHover (e.position);
    // The first button whose area holds the release point is chosen; a release outside every
    // button chooses nothing.
    for (int i = 0; i < getNumButtons(); ++i)
    {
        if (buttons[(size_t) i].area.contains (e.position))
        {
            choose (i);
            return;
        }
    }
}

bool ButtonDialog::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Returning false for any other key, Escape included, lets it reach the window, where Escape
    // closes without a choice; a default index out of range turns Return off.
    if (key.getKeyCode() != juce::KeyPress::returnKey || defaultButton < 0 || defaultButton >= getNumButtons())
        return false;
    choose (defaultButton);
    return true;
}

void ButtonDialog::choose (int index)
{
    // The callback runs before the window leaves its modal state, so runModal has the index before
    // its loop ends; outside a dialog window only the callback runs.
    if (onChoice != nullptr)
        onChoice (index);
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (index);
}

void ButtonDialog::parentHierarchyChanged()
{
    // The enclosing window passes its keys too, so Return answers even while the window
    // itself holds the focus.
    auto* top = getTopLevelComponent();
    if (top != listenedWindow.getComponent())
    {
        if (auto* old = listenedWindow.getComponent())
            old->removeKeyListener (this);
        // When the dialog is itself the top-level component it already hears its own keys, so no
        // second listener is added.
        listenedWindow = top != this ? top : nullptr;
        if (auto* window = listenedWindow.getComponent())
            window->addKeyListener (this);
    }

    // While a retry timer is pending, a further call would start a second chain of timers, so it
    // is skipped.
    if (! focusPending)
        tryToGrabKeyFocus();
}

void ButtonDialog::tryToGrabKeyFocus()
{
    if (isShowing())
    {
        focusPending = false;
        grabKeyboardFocus();
        return;
    }

    // Not on screen yet: the dialog window shows it a moment later.
    focusPending = true;
    juce::Component::SafePointer<ButtonDialog> safe (this);
    // Retries every 2 ms until the dialog is showing; the SafePointer ends the chain once the
    // dialog is deleted.
    juce::Timer::callAfterDelay (2, [safe] {
        if (safe != nullptr)
            safe->tryToGrabKeyFocus();
    });
}

int ButtonDialog::runModal (std::unique_ptr<ButtonDialog> dialog, const juce::String& title, juce::Component* centreAround,
                            juce::Colour windowBackground)
{
    int chosen = -1;
    // A caller's own onChoice is moved into the wrapper and still runs after the index is stored;
    // chosen stays -1 when the window closes without a choice.
    dialog->onChoice = [&chosen, previous = std::move (dialog->onChoice)] (int index) {
        chosen = index;
        if (previous != nullptr)
            previous (index);
    };

    juce::DialogWindow::LaunchOptions options;
    // The dialog window takes ownership of the dialog.
    options.content.setOwned (dialog.release());
    options.dialogTitle = title;
    options.dialogBackgroundColour = windowBackground;
    options.componentToCentreAround = centreAround;
    options.useNativeTitleBar = true;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    // Blocks in a nested modal loop until a button is chosen or the window is closed; chosen is
    // read only afterwards.
    options.runModal();
    return chosen;
}
