#pragma once

#include "looks/MatrixSliderLAF.h"
#include "settings/CheckRow.h"
#include "settings/InputDeviceListModel.h"

#include <memory>
#include <vector>

/** The list of MIDI input devices on the settings page: one tick row per device the engine
    offers, in its order, with a scroll bar on the right when they do not all fit.

    A view over the input device list: the rows are made again whenever the list changes
    (ticks come from the list, which keeps them by name), a row follows its device's tick,
    and a click asks the list to tick or untick the device (the engine then opens or closes
    it, and unticks it again when it cannot be opened). The scroll bar and the mouse wheel
    move the rows. Message thread. */
class InputList : public juce::Component
{
public:
    explicit InputList (InputDeviceListModel& model);
    ~InputList() override;

    int getNumRows() const noexcept { return (int) rows.size(); }
    CheckRow& getRow (int index) { return *rows[(size_t) index]; }
    juce::Slider& getScrollBar() noexcept { return scrollBar; }
    /** The share of the rows in view (0..1), which sets the scroll bar's thumb. */
    float getVisibleFraction() const noexcept { return scrollLook.visibleFraction; }

    /** Where row `index` lies in a list of the given size while it is scrolled to the top. */
    static juce::Rectangle<int> rowBoundsFor (juce::Rectangle<int> listBounds, int index);

    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    /** A vertical slider whose value 0 is at the top, as a scroll bar needs. */
    class ScrollBar : public juce::Slider
    {
    public:
        double valueToProportionOfLength (double value) override { return 1.0 - juce::Slider::valueToProportionOfLength (value); }
        double proportionOfLengthToValue (double proportion) override
        {
            return juce::Slider::proportionOfLengthToValue (1.0 - proportion);
        }
    };

    void rebuild();

    InputDeviceListModel& model;
    std::vector<std::unique_ptr<CheckRow>> rows;
    ScrollBar scrollBar;
    MatrixSliderLAF scrollLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputList)
};
