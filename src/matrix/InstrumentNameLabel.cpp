/*
 * Shows and edits one row's instrument name, reading it from the matrix model and writing typed
 * text back. The constructor wires text changes to the model and shows the current name. showName
 * refreshes the label without notification, so a name set by the model never writes itself back.
 * paint draws the text itself, grey while it equals the default name, with an outline on hover.
 * The in-place editor uses the same font and indent. Tab while editing keeps the edit and hands
 * over to onTabOut.
 */
#include "matrix/InstrumentNameLabel.h"

#include "looks/Palette.h"

InstrumentNameLabel::InstrumentNameLabel (MatrixModel& m, int r) : row (r), matrix (m)
{
    setName ("InstrumentNameLabel");
    setEditable (true, false, false);
    setJustificationType (juce::Justification::centredLeft);
    // Fires only for typed text, because showName sets the text with dontSendNotification.
    onTextChange = [this] { matrix.setInstrumentName (row, getText()); };
    showName();
}

void InstrumentNameLabel::showName()
{
    setText (matrix.getInstrumentName (row), juce::dontSendNotification);
}

juce::Font InstrumentNameLabel::nameFont() const
{
    // Half the label's height; for example, a 40 px label gets a 20 px font.
    return Fonts::bold (0.5f * (float) getHeight());
}

void InstrumentNameLabel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    const auto& text = getText();
    const auto textColour = text == defaultName ? placeholderColour : juce::Colours::white;

    // While the editor is open it draws the text, so drawing it here as well would show it twice.
    if (!isBeingEdited())
    {
        g.setColour (textColour);
        g.setFont (nameFont());
        // The 0.2 × height indent is close to the editor's indent, so the text stays nearly in
        // place when editing starts.
        g.drawText (text, area.reduced (0.2f * area.getHeight(), 0.0f), juce::Justification::centredLeft, true);
    }
    if (isMouseOver (true))
    {
        g.setColour (textColour.brighter (0.4f));
        g.drawRoundedRectangle (area, 0.05f * area.getHeight(), 1.0f);
    }
}

juce::TextEditor* InstrumentNameLabel::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setFont (nameFont());
    textEditor->setIndents (juce::roundToInt (0.2f * (float) getHeight()), 0);
    textEditor->setJustification (juce::Justification::centredLeft);
    textEditor->setColour (juce::TextEditor::backgroundColourId, Palette::panel);
    textEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    textEditor->setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.6f));
    textEditor->setColour (juce::TextEditor::outlineColourId, Palette::accent);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
    textEditor->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    return textEditor;
}

bool InstrumentNameLabel::keyPressed (const juce::KeyPress& key)
{
    // The text editor leaves Tab to its parent: the edit is kept and the next name opens.
    if (key.getKeyCode() != juce::KeyPress::tabKey || !isBeingEdited())
        return false;
    // false keeps the typed text, so it reaches the model before another row's editor opens.
    hideEditor (false);
    if (onTabOut != nullptr)
        onTabOut (key.getModifiers().isShiftDown() ? -1 : 1);
    return true;
}
