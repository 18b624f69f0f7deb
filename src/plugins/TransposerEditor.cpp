/*
 * Builds the Transposer's panel: an editable label showing the value and four step buttons, each
 * of which calls Transposer::step with its entry of stepOf. Typed text reaches the transposer
 * through labelTextChanged, while the label's own text is set by showSettings. layOut and
 * paintBody take every size from the component's height, except the title font and the close
 * button's x, which come from its width.
 */
#include "plugins/TransposerEditor.h"

#include "looks/Palette.h"
#include "plugins/ParamText.h"

namespace
{
// Indexed by button number, in getStepButton's order: "+", "-", "+12", "-12".
constexpr int stepOf[] = { 1, -1, 12, -12 };
}

TransposerEditor::TransposerEditor (Transposer& t) : PluginEditor (t, widthPerHeightRatio), transposer (t)
{
    valueLabel.setLookAndFeel (&labelLAF);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setEditable (true, false, false);
    valueLabel.addListener (this);
    addAndMakeVisible (valueLabel);

    for (int i = 0; i < 4; ++i)
    {
        stepButtons[(size_t) i] = std::make_unique<PlusMinusButton> (i);
        // i is captured by value, so each button keeps its own step.
        stepButtons[(size_t) i]->onClick = [this, i] { transposer.step (stepOf[i]); };
        addAndMakeVisible (*stepButtons[(size_t) i]);
    }
    showSettings();
}

TransposerEditor::~TransposerEditor()
{
    // Typed text is discarded rather than committed, and the listener is detached before the label
    // goes, so no change reaches the transposer while the editor is destroyed.
    valueLabel.hideEditor (true);
    valueLabel.removeListener (this);
    valueLabel.setLookAndFeel (nullptr);
}

void TransposerEditor::showSettings()
{
    // dontSendNotification keeps this refresh from calling labelTextChanged and feeding the value
    // back into setSettings.
    valueLabel.setText (juce::String (transposer.getSettings().semitones), juce::dontSendNotification);
}

void TransposerEditor::labelTextChanged (juce::Label*)
{
    // Typed text is taken as a number (a lone "-" is 0) and shown as the plugin holds it.
    transposer.setSettings ({ ParamText::toInt (valueLabel.getText()) });
}

void TransposerEditor::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.setLookAndFeel (&editorLAF);
    // With three characters the typed value lies between -99 and 999.
    editor.setInputRestrictions (3, "-1234567890");
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha (0.3f));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor.setFont (valueLabel.getFont());
}

void TransposerEditor::layOut()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto title = juce::jmin (0.19f * h, h);

    closeButton.setBounds (juce::Rectangle<float> (0.9f * w, 0.015f * h, 0.15f * h, 0.15f * h).toNearestInt());

    const auto d = 0.19f * h;
    // Example: h = 200 gives title 38 and d = 38, a box 64.6 wide and 38 high whose top is at 38 +
    // 81 - 19 - 6 = 94.
    const auto labelBox = juce::Rectangle<float> (w / 2.0f - 0.85f * d, title + (h - title) / 2.0f - 0.5f * d - 0.03f * h,
                                                  1.7f * d, d);
    valueLabel.setBounds (labelBox.toNearestInt());
    valueLabel.setFont (Fonts::bold (0.74f * d));

    // "-" sits left of the label with a one-pixel gap and "+" right of it; "+12" goes above with a
    // gap of 0.08 d and "-12" directly below.
    getStepButton (1).setBounds (labelBox.withX (labelBox.getX() - 1.2f * d - 1.0f).withWidth (1.2f * d).toNearestInt());
    getStepButton (0).setBounds (labelBox.withX (labelBox.getRight()).withWidth (1.2f * d).toNearestInt());
    getStepButton (2).setBounds (labelBox.translated (0.0f, -1.08f * d).toNearestInt());
    getStepButton (3).setBounds (labelBox.translated (0.0f, d).toNearestInt());
}

void TransposerEditor::paintBody (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto title = juce::jmin (0.19f * h, h);

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (w / 8.0f));
    g.drawText (transposer.typeName, juce::Rectangle<float> (0.0f, 0.0f, w, title), juce::Justification::centred, true);

    // The panel is inset by 4 % of each dimension on every side of the area below the title.
    const auto body = juce::Rectangle<float> (0.0f, title, w, h - title).reduced (0.04f * w, 0.04f * h);
    g.setColour (juce::Colour (Palette::pluginPanel));
    g.fillRoundedRectangle (body, 0.04f * h);
}
