/*
 * Draws one key of the on-screen keyboard and turns note numbers into names. Each paint asks the
 * owning keyboard for the note's zone colour, whether the note is marked and whether this key is
 * the hovered one, and combines these with the key's own isDown flag. The key keeps no other
 * display state, so the keyboard must repaint a key whenever any of these change. Mouse handling
 * stays with the keyboard, which is why the key takes no clicks.
 */
#include "keyboard/KeyboardKey.h"

#include "keyboard/KeyboardRange.h"
#include "keyboard/OnScreenKeyboard.h"
#include "looks/Palette.h"

// isBlack is fixed at construction from the note's pitch class; the keyboard uses it for layout,
// z-order and hit-testing order.
KeyboardKey::KeyboardKey (OnScreenKeyboard& k, int note) :
    noteNumber (note), isBlack (KeyboardRange::isBlackKey (note)), keyboard (k)
{
    setName (noteNameOf (note));
    // The keyboard finds the key under the pointer itself, so a drag can cross keys.
    setInterceptsMouseClicks (false, false);
}

juce::String KeyboardKey::noteNameOf (int noteNumber)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Adding 12 before the second modulo keeps the index in 0..11 for negative notes too: -1 gives
    // -1 + 12 = 11, "B".
    return names[((noteNumber % 12) + 12) % 12];
}

juce::String KeyboardKey::octaveNameOf (int noteNumber)
{
    // Here it is called only for C keys: note 60 gives 5 - 2 = 3, "C3", and note 24, the lowest C
    // on the keyboard, gives "C0".
    return noteNameOf (noteNumber) + juce::String ((int) ((float) noteNumber / 12.0f - 2.0f));
}

void KeyboardKey::paint (juce::Graphics& g)
{
    const auto zone = keyboard.zoneColourFor (noteNumber);
    const bool marked = keyboard.isMarked (noteNumber);
    const bool hovered = keyboard.getHoveredKey() == this;

    // A pixel's gap on either side; the lower corners rounded.
    auto area = getLocalBounds().toFloat();
    area = area.withTrimmedLeft (0.5f).withTrimmedRight (0.5f);
    if (area.isEmpty())
        return;
    // Black keys round a larger share of their width: a 14 px black key gets corners of about 5
    // px, a 19 px white key about 2.85 px.
    const auto corner = (isBlack ? 0.36f : 0.15f) * area.getWidth();
    juce::Path shape;
    // The four flags leave the top corners square and round only the bottom two, so the keys meet
    // the top edge flush.
    shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner, false, false, true,
                               true);

    bool filledWithZone = marked || isDown;
    if (isBlack)
    {
        if (filledWithZone)
        {
            g.setColour (zone);
        }
        else
        {
            // Dark, fading towards the zone's colour at the bottom.
            g.setColour (hovered ? zone.darker (0.6f) : Palette::background);
            // The dark base is filled here; the gradient set next is drawn over it by the shared
            // fillPath below, so an unfilled black key takes two fills.
            g.fillPath (shape);
            g.setGradientFill (juce::ColourGradient::vertical (zone.withAlpha ((juce::uint8) 0), area.getY(),
                                                               zone.withAlpha ((juce::uint8) 0x7f), area.getBottom()));
        }
    }
    else
    {
        if (filledWithZone)
            g.setColour (zone);
        else if (hovered)
            g.setColour (juce::Colours::white.interpolatedWith (zone, 0.25f));
        else
            g.setColour (juce::Colours::white);
    }
    g.fillPath (shape);

    // Only C keys carry a label, set in a band 1.6 font heights tall at the bottom of the key and
    // lifted 0.3 font heights off the edge.
    if (noteNumber % 12 == 0)
    {
        const auto fontHeight = 0.7f * area.getWidth();
        // White text on a zone-coloured key, grey on a plain one.
        g.setColour (filledWithZone ? juce::Colours::white : juce::Colour (0xff8a8d91));
        g.setFont (Fonts::bold (fontHeight));
        g.drawText (octaveNameOf (noteNumber),
                    area.withTop (area.getBottom() - 1.6f * fontHeight).withTrimmedBottom (0.3f * fontHeight),
                    juce::Justification::centred, false);
    }
}
