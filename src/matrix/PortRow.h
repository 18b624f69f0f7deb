#pragma once

#include "matrix/InstrumentNameLabel.h"
#include "matrix/PluginSlotView.h"
#include "matrix/PortField.h"

#include <array>
#include <memory>

/** One row of the port column: the activity light of its port, its port field, its three
    plugin slots and its instrument name, from left to right. Message thread. */
class PortRow : public juce::Component
{
public:
    PortRow (MatrixModel& matrix, int row, PluginContext context, juce::LookAndFeel& portLook);
    ~PortRow() override;

    const int row;

    PortField& getPortField() noexcept { return portField; }
    const PortField& getPortField() const noexcept { return portField; }
    InstrumentNameLabel& getNameLabel() noexcept { return nameLabel; }
    const InstrumentNameLabel& getNameLabel() const noexcept { return nameLabel; }
    PluginSlotView& getSlotView (int slot) { return *slots[(size_t) slot]; }
    const PluginSlotView& getSlotView (int slot) const { return *slots[(size_t) slot]; }

    /** Lights or darkens the activity light, repainting only the light. */
    void setLightOn (bool on);
    bool isLightOn() const noexcept { return lightOn; }
    juce::Rectangle<int> getLightArea() const noexcept { return lightArea; }

    /** The grid's row height, which the controls take (rows differ by a pixel; the controls
        do not). */
    void setRowHeight (float height);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    PortField portField;
    InstrumentNameLabel nameLabel;
    std::array<std::unique_ptr<PluginSlotView>, MatrixModel::numPluginSlots> slots;
    juce::Rectangle<int> lightArea;
    bool lightOn = false;
    float rowHeight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PortRow)
};
