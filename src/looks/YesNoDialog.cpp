#include "looks/YesNoDialog.h"

#include "looks/Palette.h"

YesNoDialog::YesNoDialog()
{
    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

YesNoDialog::~YesNoDialog()
{
    removeKeyListener (this);
    if (auto* window = listenedWindow.getComponent())
        window->removeKeyListener (this);
}

void YesNoDialog::resized()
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

void YesNoDialog::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    paintButton (g, noArea, noHovered, "No");
    paintButton (g, yesArea, yesHovered, "Yes");
    paintMessage (g);
}

void YesNoDialog::paintButton (juce::Graphics& g, juce::Rectangle<float> area, bool hovered, const juce::String& text)
{
    const auto accent = Palette::accent;
    const auto control = Palette::control;

    const auto corner = area.getHeight() * 0.15f;
    g.setColour (hovered ? accent : control);
    g.fillRoundedRectangle (area, corner);
    if (hovered)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (area, corner, 1.0f);
    }
    g.setColour (juce::Colours::white.withAlpha (hovered ? (juce::uint8) 0xff : (juce::uint8) 0xb3));
    g.setFont (Fonts::regular (area.getHeight() * 0.7f));
    g.drawText (text, area, juce::Justification::centred, false);
}

void YesNoDialog::updateHover (juce::Point<float> position)
{
    yesHovered = yesArea.contains (position);
    noHovered = noArea.contains (position);
}

void YesNoDialog::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
    repaint();
}

void YesNoDialog::mouseExit (const juce::MouseEvent&)
{
    yesHovered = noHovered = false;
    repaint();
}

void YesNoDialog::mouseUp (const juce::MouseEvent& e)
{
    updateHover (e.position);
    const bool inYes = yesArea.contains (e.position);
    const bool inNo = noArea.contains (e.position);

    if (inYes && onYes != nullptr)
        onYes();
    if (inYes || inNo)
        closeDialogWindow();
}

bool YesNoDialog::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    if (onYes != nullptr)
        onYes();
    closeDialogWindow();
    return true;
}

void YesNoDialog::closeDialogWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void YesNoDialog::parentHierarchyChanged()
{
    // The enclosing window passes its keys too, so Return answers even while the window
    // itself holds the focus.
    auto* top = getTopLevelComponent();
    if (top != listenedWindow.getComponent())
    {
        if (auto* old = listenedWindow.getComponent())
            old->removeKeyListener (this);
        listenedWindow = top != this ? top : nullptr;
        if (auto* window = listenedWindow.getComponent())
            window->addKeyListener (this);
    }

    if (! focusPending)
        tryToGrabKeyFocus();
}

void YesNoDialog::tryToGrabKeyFocus()
{
    if (isShowing())
    {
        focusPending = false;
        grabKeyboardFocus();
        return;
    }

    // Not on screen yet: the dialog window shows it a moment later.
    focusPending = true;
    juce::Component::SafePointer<YesNoDialog> safe (this);
    juce::Timer::callAfterDelay (2, [safe] {
        if (safe != nullptr)
            safe->tryToGrabKeyFocus();
    });
}

bool YesNoDialog::ask (std::unique_ptr<YesNoDialog> dialog, const juce::String& title, juce::Component* centreAround)
{
    bool confirmed = false;
    dialog->onYes = [&confirmed] { confirmed = true; };
    if (dialog->getWidth() == 0)
        dialog->setSize (300, 150);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (dialog.release());
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colour (0xff13161a);
    options.componentToCentreAround = centreAround;
    options.useNativeTitleBar = true;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    options.runModal();
    return confirmed;
}
