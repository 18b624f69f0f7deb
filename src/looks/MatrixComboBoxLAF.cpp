/*
 * Paints a matrix port box as its selected id on a rounded body whose colour comes from a group.
 * The group is chosen either by the per-box callback, when the second constructor set it, or by
 * finding the selected id in the item-id lists. The low and melody lists count only while their
 * split callback reports on.
 */
#include "looks/MatrixComboBoxLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

namespace
{
// An empty callback reads as off instead of being called.
bool isOn (const std::function<bool()>& split)
{
    return split != nullptr && split();
}
} // namespace

MatrixComboBoxLAF::MatrixComboBoxLAF (ItemGroups itemGroups, std::function<bool()> lowSplitOn,
                                      std::function<bool()> upperSplitOn) :
    groups (std::move (itemGroups)),
    isLowSplitOn (std::move (lowSplitOn)),
    isUpperSplitOn (std::move (upperSplitOn))
{
}

MatrixComboBoxLAF::MatrixComboBoxLAF (std::function<Group (const juce::ComboBox&)> boxGroup) : groupOfBox (std::move (boxGroup))
{
}

void MatrixComboBoxLAF::setItemGroups (ItemGroups itemGroups)
{
    groups = std::move (itemGroups);
}

void MatrixComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    const auto id = box.getSelectedId();
    std::optional<juce::Colour> groupColour;
    // Whenever groupOfBox is set it decides alone, and the item groups and split callbacks are not
    // consulted.
    switch (groupOfBox != nullptr ? groupOfBox (box) : groupOfId (id))
    {
        case Group::accent: groupColour = Palette::accent; break;
        case Group::low: groupColour = Palette::low; break;
        case Group::melody: groupColour = Palette::melody; break;
        case Group::none: break;
    }

    // Nothing selected (id 0) leaves the body without a number.
    LookPainting::drawCaptionedBody (g, { width, height }, groupColour.value_or (Palette::emptySlot), 0.27f,
                                     id != 0 ? juce::String (id) : juce::String(), 0.73f,
                                     groupColour.has_value() ? juce::Colours::white : Palette::dimText);
}

MatrixComboBoxLAF::Group MatrixComboBoxLAF::groupOfId (int id) const
{
    // Order decides overlaps: accent beats the splits. For example, id 5 listed in both low and
    // melody, with the low split off and the upper split on, comes out melody.
    if (groups.accent.contains (id))
        return Group::accent;
    if (groups.low.contains (id) && isOn (isLowSplitOn))
        return Group::low;
    if (groups.melody.contains (id) && isOn (isUpperSplitOn))
        return Group::melody;
    return Group::none;
}

void MatrixComboBoxLAF::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    LookPainting::hideComboBoxLabel (label);
}
