/*
 * Draws one quick-load slot and routes its gestures. A click on menuBox asks the slot to load,
 * swipes go to the owner through onSwipe and onSwipeEnd, and menu choices go to the slot. An
 * edited name becomes a rename, and a refusal is passed on through onRenameRefused. The slot's
 * onChanged drives repaints, and paint() draws from a Face snapshot taken by getFace().
 */
#include "perform/QuickLoadSlotView.h"

#include "looks/Palette.h"

namespace
{
juce::Colour white (juce::uint8 alpha)
{
    return juce::Colours::white.withAlpha (alpha);
}
} // namespace

QuickLoadSlotView::QuickLoadSlotView (QuickLoadSlot& s, juce::LookAndFeel& menuLook) : slot (s), nameLabel (s, menuBox)
{
    setName ("QuickLoadSlotView");
    // The face fills every pixel, so nothing behind a slot is painted again with it.
    setOpaque (true);

    // The look-and-feel belongs to the caller; the destructor detaches it before menuBox goes
    // away.
    menuBox.setLookAndFeel (&menuLook);
    menuBox.onClick = [this] { slot.requestLoad(); };
    menuBox.onSwipe = [this] (int offset)
    {
        if (onSwipe != nullptr)
            onSwipe (offset);
    };
    menuBox.onSwipeEnd = [this]
    {
        if (onSwipeEnd != nullptr)
            onSwipeEnd();
    };
    menuBox.onMenuItem = [this] (int index) { slot.handleMenuItem (index); };
    addAndMakeVisible (menuBox);

    nameLabel.onNameEntered = [this] (const juce::String& name) { rename (name); };
    addAndMakeVisible (nameLabel);

    slot.onChanged = [this]
    {
        // The model tells of its changes on the thread that made them; only the message
        // thread touches a component.
        if (juce::MessageManager::existsAndIsCurrentThread())
            repaint();
        else
            triggerAsyncUpdate();
    };
}

QuickLoadSlotView::~QuickLoadSlotView()
{
    // onChanged is cleared first so no new update can be queued, then any queued one is cancelled,
    // so nothing reaches a destroyed view.
    slot.onChanged = nullptr;
    cancelPendingUpdate();
    menuBox.setLookAndFeel (nullptr);
}

void QuickLoadSlotView::handleAsyncUpdate()
{
    repaint();
}

void QuickLoadSlotView::rename (const juce::String& newName)
{
    juce::String why;
    // Only refusals are reported, with the reason slot.rename() wrote into why.
    if (!slot.rename (newName, &why) && onRenameRefused != nullptr)
        onRenameRefused (why);
}

QuickLoadSlotView::Face QuickLoadSlotView::getFace() const
{
    Face face;
    // Slot numbers shown are 1-based: index 0 shows "1".
    face.number = juce::String (slot.getSlotIndex() + 1);
    // The waiting mark is read even for an empty face, but paint() draws its outline only on a
    // non-empty one.
    face.waiting = slot.isWaiting();

    // A slot whose file went missing looks empty, whatever it says.
    if (!slot.hasPreset())
        return face;

    face.look = slot.isSelected() ? Face::Look::selected : Face::Look::assigned;
    face.name = slot.getName();
    face.description = slot.getDescriptionText();
    face.instruments = slot.getInstrumentText();
    return face;
}

void QuickLoadSlotView::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    menuBox.setBounds (getLocalBounds());
    // The name label takes a band from 10 % to 30 % of the height: a 200 by 50 slot gives (5, 5,
    // 180, 10).
    nameLabel.setBounds (juce::Rectangle<float> (0.025f * w, 0.1f * h, 0.9f * w, 0.2f * h).toNearestInt());
}

void QuickLoadSlotView::paint (juce::Graphics& g)
{
    const auto face = getFace();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    // Corner radius and outline width scale with the height: 15 % and 3 %.
    const auto corner = 0.15f * h;
    const auto line = 0.03f * h;

    g.fillAll (Palette::background);

    switch (face.look)
    {
        case Face::Look::empty:
            g.setColour (white (0x8c));
            g.drawRoundedRectangle (area, corner, 1.0f);
            break;
        case Face::Look::assigned:
            g.setColour (Palette::emptySlot);
            g.fillRoundedRectangle (area, corner);
            break;
        case Face::Look::selected:
            g.setColour (Palette::accent);
            g.fillRoundedRectangle (area, corner);
            g.setColour (white (0xbf));
            g.drawRoundedRectangle (area, corner, line);
            break;
    }

    // A load that waits for the keys: an inner outline, on the selected slot too (a click
    // on it while keys are held reloads it once they are up).
    if (face.waiting && face.look != Face::Look::empty)
    {
        g.setColour (white (0x8c));
        // The inner outline is inset by 3 % of the height, and its corner shrinks by the same
        // amount, never below zero.
        g.drawRoundedRectangle (area.reduced (0.03f * h), juce::jmax (0.0f, corner - 0.03f * h), line);
    }

    g.setColour (white (0x59));
    // The number's font is capped at 12 and drawn at the bottom right, inside a margin of 5 % of
    // the width.
    g.setFont (Fonts::regular (juce::jmin (12.0f, 0.12f * h)));
    g.drawText (face.number, getLocalBounds().toFloat().reduced (0.05f * w), juce::Justification::bottomRight, false);

    if (face.look == Face::Look::empty)
    {
        g.setColour (Palette::control);
        g.setFont (Fonts::regular (0.2f * h));
        g.drawText ("+", getLocalBounds(), juce::Justification::centred, false);
        // An empty slot shows only its number and a "+", without description or instruments.
        return;
    }

    g.setColour (white (0xbf));
    const juce::Rectangle<float> descriptionBox (0.06f * w, 0.7f * h, 0.85f * w, 0.17f * h);
    // The font is 90 % of the box height, capped at 13: a 60 px slot has a 10.2 px box and a 9.18
    // px font.
    g.setFont (Fonts::regular (juce::jmin (13.0f, 0.9f * descriptionBox.getHeight())));
    g.drawText (face.description, descriptionBox, juce::Justification::centredLeft, true);

    const juce::Rectangle<float> instrumentBox (0.06f * w, 0.31f * h, 0.9f * w, 0.4f * h);
    const auto instrumentHeight = juce::jmin (13.0f, 0.4f * instrumentBox.getHeight());
    g.setFont (Fonts::regular (instrumentHeight));
    // The line count is how many font heights fit in the box. A 60 px slot (24 px box, 9.6 px
    // font) gets 2 lines; a 200 px slot (80 px box, 13 px font) gets 6.
    const auto lines = juce::jmax (1, (int) (instrumentBox.getHeight() / instrumentHeight));
    g.drawFittedText (face.instruments, instrumentBox.toNearestInt(), juce::Justification::topLeft, lines, 1.0f);
}
