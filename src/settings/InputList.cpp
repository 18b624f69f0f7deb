#include "settings/InputList.h"

#include <cmath>

namespace
{
int roundToInt (double v)
{
    return (int) std::lround (v);
}
} // namespace

InputList::InputList (InputDeviceListModel& m) : model (m)
{
    setName ("InputList");
    scrollBar.setName ("InputListScrollBar");
    scrollBar.setSliderStyle (juce::Slider::LinearVertical);
    scrollBar.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    scrollBar.setRange (0.0, 1.0, 0.0);
    scrollBar.setValue (0.0, juce::dontSendNotification);
    scrollBar.setLookAndFeel (&scrollLook);
    scrollBar.onValueChange = [this] { resized(); };
    addAndMakeVisible (scrollBar);

    model.onListChanged = [this] { rebuild(); };
    model.onItemChanged = [this] (int index)
    {
        if (index >= 0 && index < getNumRows())
            rows[(size_t) index]->setTicked (model.getItem (index).selected);
    };
    rebuild();
}

InputList::~InputList()
{
    model.onListChanged = nullptr;
    model.onItemChanged = nullptr;
    scrollBar.setLookAndFeel (nullptr);
}

void InputList::rebuild()
{
    rows.clear();
    for (int i = 0; i < model.getNumItems(); ++i)
    {
        const auto& item = model.getItem (i);
        auto row = std::make_unique<CheckRow> (item.name);
        row->setTicked (item.selected);
        // Rows are made again on every change of the list, so the click finds its device by
        // name at the moment it happens.
        row->onClicked = [this, name = item.name]
        {
            const auto index = model.indexOf (name);
            if (index >= 0)
                model.setSelected (index, !model.getItem (index).selected, true);
        };
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }
    resized();
}

juce::Rectangle<int> InputList::rowBoundsFor (juce::Rectangle<int> listBounds, int index)
{
    const auto w = (double) listBounds.getWidth();
    const auto h = (double) listBounds.getHeight();
    const auto rowHeight = roundToInt (0.2 * h);
    const auto barLeft = listBounds.getWidth() - roundToInt (0.005 * w) - roundToInt (0.015 * w);
    return {listBounds.getX(), listBounds.getY() + roundToInt (0.05 * h) + index * rowHeight, barLeft, rowHeight};
}

void InputList::resized()
{
    const auto w = (double) getWidth();
    const auto h = (double) getHeight();

    const auto barWidth = roundToInt (0.015 * w);
    const auto barMargin = roundToInt (0.02 * h);
    scrollBar.setBounds (getWidth() - roundToInt (0.005 * w) - barWidth, barMargin + roundToInt (0.01 * h), barWidth,
                         getHeight() - 2 * barMargin);

    const auto rowHeight = roundToInt (0.2 * h);
    const auto n = getNumRows();
    if (n == 0 || rowHeight <= 0)
    {
        scrollLook.visibleFraction = 1.0f;
        scrollBar.repaint();
        return;
    }

    // The rows in view against all of them sets the thumb; the scroll bar's value moves the
    // first row from its place at the top to where the last row is in view.
    const auto fullHeight = 2.0 * 0.05 * h + n * rowHeight;
    const auto fitting = (double) (getHeight() / rowHeight) / n;
    scrollLook.visibleFraction = (float) juce::jlimit (0.0, 1.0, fitting);
    const auto hidden = juce::jmax (0.0, fullHeight - fitting * fullHeight);
    auto y = roundToInt (0.05 * h - scrollBar.getValue() * hidden);

    const auto rowWidth = scrollBar.getX();
    for (auto& row : rows)
    {
        row->setBounds (0, y, rowWidth, rowHeight);
        y += rowHeight;
    }
    scrollBar.repaint();
}

void InputList::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Turning the wheel towards the player shows later rows (the framework's delta is
    // negative then).
    scrollBar.setValue (scrollBar.getValue() - wheel.deltaY, juce::sendNotificationAsync);
    resized();
}
