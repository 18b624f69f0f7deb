/*
 * Builds one row editor per trigger row plus a preset box, lays them out in fixed fractions of the
 * editor's size, and paints the title and the preset caption. showSettings lets each row present
 * the trigger's current settings.
 */
#include "plugins/OnLoadEditor.h"

#include "looks/Palette.h"

OnLoadEditor::OnLoadEditor (OnLoadTrigger& t) : PluginEditor (t, widthPerHeightRatio), trigger (t), presets (t, "Trigger")
{
    for (int i = 0; i < OnLoadSettings::numRows; ++i)
    {
        rows[(size_t) i] = std::make_unique<OnLoadRowEditor> (trigger, i);
        addAndMakeVisible (*rows[(size_t) i]);
    }
    addAndMakeVisible (presets);
}

void OnLoadEditor::showSettings()
{
    // Nothing is read here; each row shows its own state.
    for (auto& row : rows)
        row->showRow();
}

void OnLoadEditor::layOut()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    closeButton.setBounds (juce::Rectangle<float> (0.93f * w, 0.015f * h, 0.08f * h, 0.08f * h).toNearestInt());

    const auto title = juce::jmin (0.11f * h, h);
    const auto available = juce::jmax (0.0f, h - title - 0.13f * h);
    // Example at 600 by 400: title 44, rows about 28.9 tall, each starting about 9.1 below the
    // previous row's end.
    const auto rowH = (available - 0.24f * available) / (float) OnLoadSettings::numRows;
    auto y = title + 0.015f * h;
    for (auto& row : rows)
    {
        row->setBounds (juce::Rectangle<float> (0.033f * w, y, w - 0.066f * w, rowH).toNearestInt());
        y += rowH + 0.03f * available;
    }

    const auto presetW = 0.25f * w;
    // Both sides follow the width: at 600 wide the box is 150 by 24, centred at x 318, y 376.
    const auto presetH = 0.04f * w;
    presets.setBounds (juce::Rectangle<float> (0.53f * w - 0.5f * presetW, 0.94f * h - 0.5f * presetH, presetW, presetH)
                           .toNearestInt());
}

void OnLoadEditor::paintBody (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto title = juce::jmin (0.11f * h, h);

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (0.5f * title));
    g.drawText ("Trigger", juce::Rectangle<float> (0.0f, 0.0f, w, title), juce::Justification::centred, true);

    const auto presetBox = presets.getBounds().toFloat();
    g.setFont (Fonts::regular (0.6f * presetBox.getHeight()));
    // The caption runs from the left edge to a small gap before the preset box.
    g.drawText ("Preset", presetBox.withRightX (presetBox.getX() - 0.015f * w).withLeft (0.0f),
                juce::Justification::centredRight, true);
}
