#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The matrix port boxes: the selected port number on a body coloured by the group the port
    belongs to. Either the owner says which item ids form the accent, low-split and upper-split
    groups and whether each split is on (a split's colour shows only while that split is on),
    or it decides the group of each box itself. */
class MatrixComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    struct ItemGroups
    {
        juce::Array<int> accent, low, melody;
    };

    enum class Group
    {
        none,
        accent,
        low,
        melody
    };

    /** An unset split callback counts as that split being off. */
    MatrixComboBoxLAF (ItemGroups, std::function<bool()> isLowSplitOn, std::function<bool()> isUpperSplitOn);

    /** Each box drawn in the group that groupOfBox gives it. */
    explicit MatrixComboBoxLAF (std::function<Group (const juce::ComboBox&)> groupOfBox);

    void setItemGroups (ItemGroups);

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

private:
    Group groupOfId (int id) const;

    ItemGroups groups;
    std::function<bool()> isLowSplitOn, isUpperSplitOn;
    std::function<Group (const juce::ComboBox&)> groupOfBox;
};
