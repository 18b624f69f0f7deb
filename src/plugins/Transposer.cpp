#include "plugins/Transposer.h"

#include "looks/Palette.h"
#include "plugins/ParamText.h"

namespace
{
constexpr int stepOf[] = { 1, -1, 12, -12 };
}

Transposer::Transposer (int row) : Plugin (typeNameText, row)
{
    setName (typeNameText);

    valueLabel.setLookAndFeel (&labelLAF);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setEditable (true, false, false);
    valueLabel.addListener (this);
    addAndMakeVisible (valueLabel);
    setValueText ("0");

    for (int i = 0; i < 4; ++i)
    {
        stepButtons[(size_t) i] = std::make_unique<PlusMinusButton> (i);
        stepButtons[(size_t) i]->onClick = [this, i] { step (stepOf[i]); };
        addAndMakeVisible (*stepButtons[(size_t) i]);
    }
}

Transposer::~Transposer()
{
    valueLabel.hideEditor (true);
    valueLabel.removeListener (this);
    valueLabel.setLookAndFeel (nullptr);
}

ParamList Transposer::getParams()
{
    return { { "CurrentTransposition", valueLabel.getText() } };
}

void Transposer::setParams (ParamList& list)
{
    const auto value = list.empty() ? 0 : ParamText::toInt (list.front().second);
    setValueText (juce::String (value));
}

bool Transposer::processMessage (juce::MidiMessage& message)
{
    if (message.getRawDataSize() < 3)
        return true;
    const auto status = message.getRawData()[0];
    if (status < 0x80 || status > 0x9f)
        return true;

    const auto t = transposition.load (std::memory_order_relaxed);
    if (t == 0)
        return true;

    // Adding t's low seven bits wraps exactly as adding t would, without overflow.
    const auto note = (message.getNoteNumber() + (t & 0x7f)) & 0x7f;
    message.setNoteNumber (note);
    return true;
}

void Transposer::step (int semitones)
{
    const auto value = (juce::int64) ParamText::toInt (valueLabel.getText()) + semitones;
    setValueText (juce::String ((int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                                    (juce::int64) std::numeric_limits<int>::max(), value)));
    notifyChanged();
}

void Transposer::setValueText (const juce::String& text)
{
    valueLabel.setText (text, juce::dontSendNotification);
    transposition.store (ParamText::toInt (text), std::memory_order_relaxed);
}

void Transposer::labelTextChanged (juce::Label*)
{
    transposition.store (ParamText::toInt (valueLabel.getText()), std::memory_order_relaxed);
    notifyChanged();
}

void Transposer::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.setLookAndFeel (&editorLAF);
    editor.setInputRestrictions (3, "-1234567890");
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha (0.3f));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor.setFont (valueLabel.getFont());
}

void Transposer::resizePlugin()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto title = juce::jmin (0.19f * h, h);

    closeButton.setBounds (juce::Rectangle<float> (0.9f * w, 0.015f * h, 0.15f * h, 0.15f * h).toNearestInt());

    const auto d = 0.19f * h;
    const auto labelBox = juce::Rectangle<float> (w / 2.0f - 0.85f * d, title + (h - title) / 2.0f - 0.5f * d - 0.03f * h,
                                                  1.7f * d, d);
    valueLabel.setBounds (labelBox.toNearestInt());
    valueLabel.setFont (Fonts::bold (0.74f * d));

    getStepButton (1).setBounds (labelBox.withX (labelBox.getX() - 1.2f * d - 1.0f).withWidth (1.2f * d).toNearestInt());
    getStepButton (0).setBounds (labelBox.withX (labelBox.getRight()).withWidth (1.2f * d).toNearestInt());
    getStepButton (2).setBounds (labelBox.translated (0.0f, -1.08f * d).toNearestInt());
    getStepButton (3).setBounds (labelBox.translated (0.0f, d).toNearestInt());
}

void Transposer::paintPlugin (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto title = juce::jmin (0.19f * h, h);

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (w / 8.0f));
    g.drawText (typeName, juce::Rectangle<float> (0.0f, 0.0f, w, title), juce::Justification::centred, true);

    const auto body = juce::Rectangle<float> (0.0f, title, w, h - title).reduced (0.04f * w, 0.04f * h);
    g.setColour (juce::Colour (Palette::pluginPanel));
    g.fillRoundedRectangle (body, 0.04f * h);
}
