/*
 * Draws and drags the model's poly range over the keyboard's key centres. Notes map to x through
 * keyCentres, and a drag maps x back to the nearest key. mouseDown picks a handle, mouseDrag
 * writes each step into the model, and mouseUp ends the gesture. Nothing is drawn or grabbed until
 * setKeyCentres has given at least one key.
 */
#include "matrix/PolyRangeSlider.h"

#include "looks/Palette.h"

PolyRangeSlider::PolyRangeSlider (MatrixModel& m) : matrix (m)
{
    setName ("PolyRangeSlider");
}

void PolyRangeSlider::setKeyCentres (juce::Array<float> centres)
{
    keyCentres = std::move (centres);
    repaint();
}

float PolyRangeSlider::centreOf (int note) const
{
    // Notes off the keyboard clamp to its ends, so note 10 reads key 0. Callers only ask while
    // keyCentres is not empty.
    const auto index = juce::jlimit (0, keyCentres.size() - 1, note - firstNote);
    return keyCentres[index];
}

std::optional<juce::Rectangle<float>> PolyRangeSlider::getHandleArea (int note) const
{
    if (keyCentres.isEmpty())
        return std::nullopt;
    const auto h = (float) getHeight();
    // With a height of 20 a handle is 44 wide, reaching 22 to each side of the key's centre.
    return juce::Rectangle<float> (centreOf (note) - 0.5f * handleWidth * h, 0.0f, handleWidth * h, h);
}

int PolyRangeSlider::noteNearest (float x) const
{
    int best = 0;
    for (int i = 1; i < keyCentres.size(); ++i)
        if (std::abs (keyCentres[i] - x) < std::abs (keyCentres[best] - x))
            best = i;
    return firstNote + best;
}

void PolyRangeSlider::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto track = area.reduced (0.0f, 0.2f * area.getHeight());
    const auto corner = 0.5f * track.getHeight();
    g.setColour (Palette::sliderTrack);
    g.fillRoundedRectangle (track, corner);
    if (keyCentres.isEmpty())
        return;

    const auto [start, end] = matrix.getPolyRange();
    const auto [lowOn, melOn] = matrix.getSplitStates();
    if (lowOn)
    {
        g.setColour (Palette::low);
        g.fillRoundedRectangle (track.withRight (centreOf (start)), corner);
    }
    if (melOn)
    {
        g.setColour (Palette::melody);
        g.fillRoundedRectangle (track.withLeft (centreOf (end)), corner);
    }

    const auto drawHandle = [&] (int note)
    {
        const auto handle = getHandleArea (note)->reduced (1.0f, 0.0f);
        g.setColour (Palette::sliderThumb);
        g.fillRoundedRectangle (handle, 0.3f * handle.getHeight());
        g.setColour (Palette::background);
        g.setFont (Fonts::bold (0.62f * handle.getHeight()));
        // Sharps are used, the octave is shown and middle C is octave 3, so note 60 reads "C3".
        g.drawText (juce::MidiMessage::getMidiNoteName (note, true, true, 3), handle, juce::Justification::centred, false);
    };
    if (lowOn)
        drawHandle (start);
    if (melOn)
        drawHandle (end);
}

void PolyRangeSlider::mouseDown (const juce::MouseEvent& e)
{
    grabbed = Grab::none;
    const auto [start, end] = matrix.getPolyRange();
    // The start is tried first, so where the two handles overlap the start is grabbed.
    if (auto area = getHandleArea (start); area && area->contains (e.position))
        grabbed = Grab::start;
    else if (auto endArea = getHandleArea (end); endArea && endArea->contains (e.position))
        grabbed = Grab::end;
}

void PolyRangeSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (grabbed == Grab::none || keyCentres.isEmpty())
        return;

    const auto note = noteNearest (e.position.x);
    const auto before = matrix.getPolyRange();
    auto [start, end] = before;
    if (grabbed == Grab::start)
    {
        // Moving the start past the end pushes the end along: from (40, 50), dragging the start to
        // 55 gives (55, 55).
        start = note;
        end = juce::jmax (end, note);
    }
    else
    {
        end = note;
        start = juce::jmin (start, note);
    }
    matrix.setPolyRange (start, end);

    if (onRangeDragged != nullptr)
        onRangeDragged (start, end);
    // The remote hears of each step that moved the range.
    if (matrix.getPolyRange() != before && onChangedByUser != nullptr)
        onChangedByUser();
}

void PolyRangeSlider::mouseUp (const juce::MouseEvent&)
{
    if (grabbed == Grab::none)
        return;
    grabbed = Grab::none;
    if (onRangeReleased != nullptr)
        onRangeReleased();
    // The remote hears once more on release, even if the last step moved nothing.
    if (onChangedByUser != nullptr)
        onChangedByUser();
}
