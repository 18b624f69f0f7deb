/*
 * Lays out one row's light, port field, plugin slots and name from MatrixLayout::layOutPortRow,
 * and paints the light itself.
 */
#include "matrix/PortRow.h"

#include "looks/Palette.h"
#include "matrix/MatrixLayout.h"

PortRow::PortRow (MatrixModel& matrix, int r, PluginContext context, juce::LookAndFeel& portLook) :
    row (r), portField (matrix, r), nameLabel (matrix, r)
{
    setName ("PortRow");
    // The look is not owned; it is detached in the destructor.
    portField.setLookAndFeel (&portLook);
    addAndMakeVisible (portField);
    for (int s = 0; s < MatrixModel::numPluginSlots; ++s)
    {
        slots[(size_t) s] = std::make_unique<PluginSlotView> (matrix, r, s, context);
        addAndMakeVisible (*slots[(size_t) s]);
    }
    addAndMakeVisible (nameLabel);
}

PortRow::~PortRow()
{
    portField.setLookAndFeel (nullptr);
}

void PortRow::setLightOn (bool on)
{
    if (on == lightOn)
        return;
    lightOn = on;
    // The repaint reaches one pixel beyond the light, to take in the halo drawn around a lit dot.
    repaint (lightArea.expanded (1));
}

void PortRow::setRowHeight (float height)
{
    // An unchanged height skips the relayout.
    if (height == rowHeight)
        return;
    rowHeight = height;
    resized();
}

void PortRow::paint (juce::Graphics& g)
{
    if (lightArea.isEmpty())
        return;
    const auto dot = lightArea.toFloat();
    g.setColour (lightOn ? juce::Colours::white : Palette::connectionLine);
    g.fillEllipse (dot);
    if (lightOn)
    {
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawEllipse (dot.expanded (0.5f), 1.0f);
    }
}

void PortRow::resized()
{
    // Until setRowHeight gives a height, the row's own height is used.
    const auto parts = MatrixLayout::layOutPortRow (getWidth(), getHeight(), rowHeight > 0.0f ? rowHeight : (float) getHeight());
    lightArea = parts.light;
    portField.setBounds (parts.port);
    for (int s = 0; s < MatrixModel::numPluginSlots; ++s)
        slots[(size_t) s]->setBounds (parts.slots[(size_t) s]);
    nameLabel.setBounds (parts.name);
}
