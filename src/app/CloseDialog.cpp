/*
 * Asks whether to quit, with No and Yes areas across the bottom third that are drawn as rounded
 * buttons and light up under the mouse. A mouse release over either area closes the enclosing
 * dialog window, and only Yes calls onYes first; Return counts as Yes. Keys arrive both from the
 * dialog itself and from its top-level window, which parentHierarchyChanged tracks. Keyboard focus
 * is retried every 2 ms until the dialog is on screen.
 */
#include "app/CloseDialog.h"

#include "app/TonoraColour.h"

CloseDialog::CloseDialog()
{
    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

CloseDialog::~CloseDialog()
{
    removeKeyListener (this);
    if (auto* window = listenedWindow.getComponent())
        window->removeKeyListener (this);
}

void CloseDialog::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto band = h * 0.333f;
    const auto half = w * 0.5f;
    const auto pad = band * 0.2118543f;

    const auto y = h - band + pad;
    const auto areaHeight = juce::jmax (0.0f, band - 2.0f * pad);
    noArea = { pad, y, juce::jmax (0.0f, half - 2.0f * pad), areaHeight };
    yesArea = { half + pad, y, juce::jmax (0.0f, w - half - 2.0f * pad), areaHeight };
}

void CloseDialog::paint (juce::Graphics& g)
{
    auto* palette = TonoraColour::getInstance();
    // Without a palette instance, the three colours fall back to fixed values.
    const auto background = palette != nullptr ? palette->background : juce::Colour (0xff13161a);
    const auto accent = palette != nullptr ? palette->accent : juce::Colour (0xff3281f0);
    const auto control = palette != nullptr ? palette->control : juce::Colour (0xff484a4e);

    g.fillAll (background);

    auto drawButton = [&] (juce::Rectangle<float> area, bool hovered, const juce::String& text)
    {
        const auto corner = area.getHeight() * 0.15f;
        g.setColour (hovered ? accent : control);
        g.fillRoundedRectangle (area, corner);
        if (hovered)
        {
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (area, corner, 1.0f);
        }
        g.setColour (juce::Colours::white.withAlpha (hovered ? (juce::uint8) 0xff : (juce::uint8) 0xb3));
        g.setFont (TonoraColour::fontAtHeight (false, area.getHeight() * 0.7f));
        g.drawText (text, area, juce::Justification::centred, false);
    };

    drawButton (noArea, noHovered, "No");
    drawButton (yesArea, yesHovered, "Yes");

    g.setColour (juce::Colours::white);
    g.setFont (TonoraColour::fontAtHeight (false, yesArea.getHeight() * 0.5f));
    auto questionArea = getLocalBounds();
    // Moving the top above the bounds shifts the centred text upward: the rectangle then runs from
    // -0.153h to h, so the question centres at about 0.42 of the height.
    questionArea.setTop (questionArea.getY() - (int) (0.1530652 * getHeight()));
    g.drawText ("Do you really want to quit Partivox?", questionArea, juce::Justification::centred, false);
}

void CloseDialog::updateHover (juce::Point<float> position)
{
    yesHovered = yesArea.contains (position);
    noHovered = noArea.contains (position);
}

void CloseDialog::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
    repaint();
}

void CloseDialog::mouseUp (const juce::MouseEvent& e)
{
    updateHover (e.position);
    const bool inYes = yesArea.contains (e.position);
    const bool inNo = noArea.contains (e.position);

    // Both answers close with the same result code 0, so the caller learns of Yes only through
    // onYes, which runs before the window closes.
    if (inYes && onYes != nullptr)
        onYes();
    if (inYes || inNo)
        closeDialogWindow();
}

bool CloseDialog::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Other keys return false, so other listeners still receive them.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    if (onYes != nullptr)
        onYes();
    closeDialogWindow();
    return true;
}

void CloseDialog::closeDialogWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void CloseDialog::parentHierarchyChanged()
{
    // The enclosing window passes its keys too, so Return answers even while the window
    // itself holds the focus.
    auto* top = getTopLevelComponent();
    if (top != listenedWindow.getComponent())
    {
        if (auto* old = listenedWindow.getComponent())
            old->removeKeyListener (this);
        // While unparented, the top-level component is the dialog itself, which already listens to
        // itself from the constructor, so nothing more is added.
        listenedWindow = top != this ? top : nullptr;
        if (auto* window = listenedWindow.getComponent())
            window->addKeyListener (this);
    }

    // A pending retry already covers the grab, so no second timer chain starts.
    if (! focusPending)
        tryToGrabKeyFocus();
}

void CloseDialog::tryToGrabKeyFocus()
{
    if (isShowing())
    {
        focusPending = false;
        grabKeyboardFocus();
        return;
    }

    // Not on screen yet: the dialog window shows it a moment later.
    focusPending = true;
    juce::Component::SafePointer<CloseDialog> safe (this);
    juce::Timer::callAfterDelay (2, [safe] {
        if (safe != nullptr)
            safe->tryToGrabKeyFocus();
    });
}
