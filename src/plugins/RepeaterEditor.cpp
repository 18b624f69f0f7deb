/*
 * Builds the Repeater's editor and keeps it in step with a RepeaterPattern. Each user action goes
 * to one of the pattern's setters, and showSettings reads the pattern's settings back into every
 * widget. It uses dontSendNotification there, so refreshing a widget never loops back into a
 * setter. The per-step bars and buttons are made and destroyed on demand, so there is always
 * exactly one pair per step. layOut places every widget as a fraction of the editor's width and
 * height, and paintBody draws the static captions at positions measured from those widget bounds.
 */
#include "plugins/RepeaterEditor.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"
#include "plugins/ParamText.h"

#include <cmath>

namespace
{
// Indexed by the NoteValue and Modifier enum values, so their order must match the enums' order.
const char* const noteValueNames[] = { "1/4", "1/8", "1/16" };
const char* const modifierNames[] = { "Straight", "Triplets", "Dotted" };

// Draws on a single line. If the text does not fit, drawFittedText first squeezes it horizontally
// to as little as 80% and then truncates it.
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                  juce::Justification justification)
{
    g.setColour (juce::Colours::white);
    g.setFont (Fonts::regular (height));
    g.drawFittedText (text, area.toNearestInt(), justification, 1, 0.8f);
}

/** A typed controller number: an empty field is none. */
std::optional<int> typedController (const juce::String& text)
{
    // An empty field means "no controller" rather than a parse failure, so clearing the field
    // switches the controller off.
    if (text.isEmpty())
        return std::nullopt;
    return ParamText::toInt (text);
}

juce::String controllerText (const std::optional<int>& number)
{
    // Inverse of typedController: "no controller" shows as an empty field.
    return number.has_value() ? juce::String (*number) : juce::String();
}
} // namespace

//==============================================================================
RepeaterEditor::StepButton::StepButton (int stepIndex)
{
    // Shows the step's number from 1, so index 0 reads "1". The name carries the same number.
    setButtonText (juce::String (stepIndex + 1));
    setName (juce::String (stepIndex + 1));
    setClickingTogglesState (true);
}

void RepeaterEditor::StepButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto on = getToggleState();
    auto fill = on ? Palette::accent : Palette::control;
    if (highlighted)
        fill = fill.brighter (0.1f);
    // Trimming one pixel on each side leaves a visible gap between neighbouring step buttons.
    const auto face = LookPainting::innerRect (getLocalBounds()).reduced (1.0f, 0.0f);
    // The corner radius is 20% of the shorter side. The caption height is the smaller of half the
    // face's height and three quarters of its width, so the number also fits narrow columns, for
    // example 32 steps.
    LookPainting::fillRounded (g, face, 0.2f * juce::jmin (face.getWidth(), face.getHeight()), fill);
    LookPainting::drawBoldCaption (g, getButtonText(), face, juce::jmin (0.5f * face.getHeight(), 0.75f * face.getWidth()),
                                   on ? juce::Colours::white : Palette::dimText);
}

//==============================================================================
RepeaterEditor::RepeaterEditor (RepeaterPattern& p) :
    PluginEditor (p, widthPerHeightRatio), pattern (p), presets (p, "Repeater")
{
    tempoLabel.setLookAndFeel (&labelLAF);
    tempoLabel.setJustificationType (juce::Justification::centred);
    tempoLabel.setEditable (true, false, false);
    tempoLabel.addListener (this);
    addAndMakeVisible (tempoLabel);

    // Index i stands for both the enum value and the caption. Each click goes to the pattern
    // instead of changing the other buttons, and showSettings later marks the selected one.
    for (int i = 0; i < 3; ++i)
    {
        auto& value = noteValueButtons[(size_t) i];
        value.setButtonText (noteValueNames[i]);
        value.setLookAndFeel (&textButtonLAF);
        value.setClickingTogglesState (true);
        value.onClick = [this, i] { pattern.setNoteValue ((RepeaterSettings::NoteValue) i); };
        addAndMakeVisible (value);

        auto& modifier = modifierButtons[(size_t) i];
        modifier.setButtonText (modifierNames[i]);
        modifier.setLookAndFeel (&textButtonLAF);
        modifier.setClickingTogglesState (true);
        modifier.onClick = [this, i] { pattern.setModifier ((RepeaterSettings::Modifier) i); };
        addAndMakeVisible (modifier);
    }

    noteLengthSlider.setName ("RepeaterSlider");
    noteLengthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    noteLengthSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    noteLengthSlider.setRange (RepeaterSettings::minNoteLength, RepeaterSettings::maxNoteLength);
    noteLengthSlider.setLookAndFeel (&noteLengthLAF);
    noteLengthSlider.addListener (this);
    addAndMakeVisible (noteLengthSlider);

    struct CheckBox
    {
        juce::ToggleButton& button;
        const char* caption;
    };
    // All three check boxes share the same setup. Their click handlers are assigned separately
    // below because each one calls a different setter.
    for (auto box : { CheckBox { velocityByKeyButton, "Dyn. via Key Vel" }, CheckBox { velocityByControllerButton, "Dyn. via CC#" },
                      CheckBox { stepOutputButton, "Stepper out to CC#" } })
    {
        box.button.setButtonText (box.caption);
        box.button.setName (box.caption);
        box.button.setLookAndFeel (&checkBoxLAF);
        box.button.setClickingTogglesState (true);
        addAndMakeVisible (box.button);
    }
    // Both velocity boxes call the same setter, each with its own mode.
    velocityByKeyButton.onClick = [this] { pattern.setVelocityMode (false); };
    velocityByControllerButton.onClick = [this] { pattern.setVelocityMode (true); };
    // Toggles based on the pattern's stored value, not on the button's new state, so the pattern
    // stays the source of truth.
    stepOutputButton.onClick = [this] { pattern.setStepOutput (! pattern.getSettings().stepOutput); };

    for (auto* label : { &velocityControllerLabel, &outputControllerLabel })
    {
        label->setLookAndFeel (&controllerLabelLAF);
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (true, false, false);
        label->addListener (this);
        addAndMakeVisible (*label);
    }

    // Keeps the step count within 1..maxSteps. For example, the minus button at 1 step asks for 1
    // again.
    plusButton.onClick = [this] { pattern.setNumSteps (juce::jmin (RepeaterSettings::maxSteps, pattern.getSettings().numSteps + 1)); };
    minusButton.onClick = [this] { pattern.setNumSteps (juce::jmax (1, pattern.getSettings().numSteps - 1)); };
    addAndMakeVisible (plusButton);
    addAndMakeVisible (minusButton);

    addAndMakeVisible (presets);
    // Fills every widget from the current settings and creates the first set of step widgets.
    showSettings();
}

RepeaterEditor::~RepeaterEditor()
{
    // hideEditor(true) throws away any half-typed text, so tearing down the editor cannot commit a
    // tempo or controller number to the pattern.
    for (auto* label : { &tempoLabel, &velocityControllerLabel, &outputControllerLabel })
    {
        label->hideEditor (true);
        label->removeListener (this);
        label->setLookAndFeel (nullptr);
    }
    noteLengthSlider.removeListener (this);
    noteLengthSlider.setLookAndFeel (nullptr);
    for (auto& s : stepSliders)
    {
        s->removeListener (this);
        s->setLookAndFeel (nullptr);
    }
    for (auto* b : { &noteValueButtons[0], &noteValueButtons[1], &noteValueButtons[2], &modifierButtons[0], &modifierButtons[1],
                     &modifierButtons[2], &velocityByKeyButton, &velocityByControllerButton, &stepOutputButton })
        b->setLookAndFeel (nullptr);
}

//==============================================================================
void RepeaterEditor::showSettings()
{
    // The step loop below only touches indices below numSteps, which is safe because showStepCount
    // has just made exactly that many widgets.
    const auto& s = pattern.getSettings();
    tempoLabel.setText (s.tempo, juce::dontSendNotification);

    showStepCount (s.numSteps);
    for (int i = 0; i < s.numSteps; ++i)
    {
        const auto& step = s.steps[(size_t) i];
        stepButtons[(size_t) i]->setToggleState (step.on, juce::dontSendNotification);
        auto& slider = *stepSliders[(size_t) i];
        slider.setValue (step.velocity, juce::dontSendNotification);
        // A silent step's bar does not respond to dragging, so its stored velocity stays as it was
        // until the step is switched on again.
        slider.setEnabled (step.on);
        // The step bars have no disabled look of their own; a silent step's bar fades.
        slider.setAlpha (step.on ? 1.0f : 0.35f);
    }

    for (int i = 0; i < 3; ++i)
    {
        // Exactly one button in each row lights up: the one whose index equals the stored enum
        // value.
        noteValueButtons[(size_t) i].setToggleState (i == (int) s.noteValue, juce::dontSendNotification);
        modifierButtons[(size_t) i].setToggleState (i == (int) s.modifier, juce::dontSendNotification);
    }
    noteLengthSlider.setValue (s.noteLength, juce::dontSendNotification);

    velocityByKeyButton.setToggleState (s.velocityByKey, juce::dontSendNotification);
    velocityByControllerButton.setToggleState (s.velocityByController, juce::dontSendNotification);
    stepOutputButton.setToggleState (s.stepOutput, juce::dontSendNotification);
    velocityControllerLabel.setText (controllerText (s.velocityController), juce::dontSendNotification);
    // Each controller field can only be edited while its check box is on.
    velocityControllerLabel.setEnabled (s.velocityByController);
    outputControllerLabel.setText (controllerText (s.outputController), juce::dontSendNotification);
    outputControllerLabel.setEnabled (s.stepOutput);

    // The plus and minus toggle states show whether another step can still be added or removed.
    plusButton.setToggleState (s.numSteps < RepeaterSettings::maxSteps, juce::dontSendNotification);
    minusButton.setToggleState (s.numSteps > 1, juce::dontSendNotification);
    // Each widget repaints itself when its state changes; the captions never do.
}

void RepeaterEditor::showStepCount (int n)
{
    const auto k = (int) stepButtons.size();
    // If the count has not changed, this returns early and skips relayout.
    if (n == k)
        return;

    for (int i = k; i < n; ++i)
    {
        auto button = std::make_unique<StepButton> (i);
        // The step index is captured by value, so each button always addresses its own step,
        // however many steps are added later.
        button->onClick = [this, i] { pattern.setStepOn (i, ! pattern.getSettings().steps[(size_t) i].on); };
        addAndMakeVisible (*button);

        // The slider's component name is the step number, counted from 1.
        auto slider = std::make_unique<juce::Slider> (juce::String (i + 1));
        slider->setSliderStyle (juce::Slider::LinearVertical);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider->setRange (0.0, 1.0);
        slider->setLookAndFeel (&stepSliderLAF);
        slider->addListener (this);
        addAndMakeVisible (*slider);

        stepButtons.push_back (std::move (button));
        stepSliders.push_back (std::move (slider));
    }

    // Removes widgets from the end, for example indices 3 then 2 when going from 4 steps to 2.
    // Each slider is detached from the listener and its look-and-feel before it is destroyed.
    for (int i = k - 1; i >= n; --i)
    {
        stepSliders[(size_t) i]->removeListener (this);
        stepSliders[(size_t) i]->setLookAndFeel (nullptr);
        stepSliders.pop_back();
        stepButtons.pop_back();
    }
    // Adding or removing columns changes every column's width, so all widgets are placed again.
    layOut();
}

void RepeaterEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &noteLengthSlider)
    {
        // The note-length slider is checked first. Any other slider is found by a linear search of
        // the step bars, and its position is the step index.
        pattern.setNoteLength (noteLengthSlider.getValue());
        return;
    }
    for (int i = 0; i < (int) stepSliders.size(); ++i)
        if (stepSliders[(size_t) i].get() == slider)
            pattern.setStepVelocity (i, slider->getValue());
}

void RepeaterEditor::labelTextChanged (juce::Label* label)
{
    if (label == &tempoLabel)
    {
        // A tempo the pattern refuses leaves the field as it was.
        if (! pattern.setTempo (tempoLabel.getText()))
            showSettings();
    }
    else if (label == &velocityControllerLabel)
    {
        pattern.setVelocityController (typedController (label->getText()));
    }
    else if (label == &outputControllerLabel)
    {
        pattern.setOutputController (typedController (label->getText()));
    }
}

void RepeaterEditor::editorShown (juce::Label* label, juce::TextEditor& editor)
{
    editor.setLookAndFeel (&editorLAF);
    // Allows at most three characters. The tempo field also accepts a decimal point, for example
    // "9.5". The controller fields take digits only, so 0..999.
    editor.setInputRestrictions (3, label == &tempoLabel ? "1234567890." : "1234567890");
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha (0.3f));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor.setFont (label->getFont());
}

void RepeaterEditor::mouseDown (const juce::MouseEvent&)
{
    // Removes keyboard focus from every component, not only the fields in this editor.
    juce::Component::unfocusAllComponents();
}

//==============================================================================
void RepeaterEditor::layOut()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    auto box = [] (float x, float y, float bw, float bh) { return juce::Rectangle<float> (x, y, bw, bh).toNearestInt(); };

    // The close button is sized from the height on both axes, so it stays square.
    closeButton.setBounds (box (0.94f * w, 0.015f * h, 0.06f * h, 0.06f * h));

    const auto n = (int) stepSliders.size();
    if (n > 0)
    {
        // The column width is rounded down so all columns fit within 93% of the width. For
        // example, w=600 with 16 steps gives floor(558/16) = 34, starting at x = 24.
        const auto column = std::floor (0.93f * w / (float) n);
        for (int i = 0; i < n; ++i)
        {
            const auto x = 0.04f * w + (float) i * column;
            stepSliders[(size_t) i]->setBounds (box (x, 0.214f * h, column, 0.26f * h));
            // Each on/off button sits directly under its bar: 0.214h + 0.26h = 0.474h.
            stepButtons[(size_t) i]->setBounds (box (x, 0.474f * h, column, 0.06f * h));
        }
    }

    noteLengthSlider.setBounds (box (0.6f * w, 0.135f * h, 0.37f * w, 0.025f * h));
    tempoLabel.setBounds (box (0.13f * w, 0.123f * h, 0.084f * w, 0.05f * h));
    tempoLabel.setFont (Fonts::bold (0.035f * h));

    const auto buttonW = 0.18f * w;
    const auto buttonH = 0.045f * w;
    for (int i = 0; i < 3; ++i)
    {
        // Centres the three buttons on the middle of the editor. For example, with w=600 and
        // buttonW=108, x is 138, 246 and 354.
        const auto x = 0.5f * w + (float) (i - 1) * buttonW - 0.5f * buttonW;
        noteValueButtons[(size_t) i].setBounds (box (x, 0.68f * h - 0.5f * buttonH, buttonW, buttonH));
        modifierButtons[(size_t) i].setBounds (box (x, 0.744f * h - 0.5f * buttonH, buttonW, buttonH));
    }

    plusButton.setBounds (box (0.903f * w, 0.555f * h, 0.069f * w, 0.06f * w));
    // The minus button sits immediately left of the plus button, one button width further left.
    minusButton.setBounds (box (0.903f * w - 0.069f * w, 0.555f * h, 0.069f * w, 0.06f * w));

    const auto side = 0.02f * h;
    velocityByControllerButton.setBounds (box (0.041f * w, 0.84f * h, side, side));
    velocityByKeyButton.setBounds (box (0.041f * w, 0.80f * h, side, side));
    stepOutputButton.setBounds (box (0.65f * w, 0.80f * h, side, side));

    const auto labelW = 0.084f * w;
    const auto labelH = 0.05f * h;
    // The controller fields are vertically centred on the row of their check box: the row's y plus
    // half the box side, minus half the field's height.
    velocityControllerLabel.setBounds (box (0.26f * w - 0.5f * labelW, 0.84f * h + 0.5f * side - 0.5f * labelH, labelW, labelH));
    outputControllerLabel.setBounds (box (0.925f * w - 0.5f * labelW, 0.80f * h + 0.5f * side - 0.5f * labelH, labelW, labelH));

    const auto presetW = 0.25f * w;
    const auto presetH = 0.0425f * w;
    presets.setBounds (box (0.51f * w - 0.5f * presetW, 0.94f * h - 0.5f * presetH, presetW, presetH));
}

void RepeaterEditor::paintBody (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // For any non-negative height this is 0.075h. The title text uses 60% of that band.
    const auto title = juce::jmin (0.075f * h, h);
    const auto captionH = 0.032f * h;

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (0.6f * title));
    g.drawText (pattern.typeName, juce::Rectangle<float> (0.0f, 0.0f, w, title), juce::Justification::centred, true);

    const auto tempoBox = tempoLabel.getBounds().toFloat();
    // The caption fills the space from the left edge up to just short of the tempo field and is
    // right-aligned against it. "bpm" starts just to the right of the field.
    drawCaption (g, "Tempo", tempoBox.withRightX (tempoBox.getX() - 0.015f * w).withLeft (0.0f), captionH,
                 juce::Justification::centredRight);
    drawCaption (g, "bpm", tempoBox.withX (tempoBox.getRight() + 0.015f * w).withWidth (0.2f * w), captionH,
                 juce::Justification::centredLeft);

    // The caption band is 0.05h tall, centred on the thin slider, so the text is not clipped to
    // the slider's height.
    const auto lengthBox = noteLengthSlider.getBounds().toFloat().withSizeKeepingCentre ((float) noteLengthSlider.getWidth(), 0.05f * h);
    drawCaption (g, "Length", lengthBox.withRightX (lengthBox.getX() - 0.015f * w).withLeft (0.4f * w), captionH,
                 juce::Justification::centredRight);

    // Each check box's caption runs up to the controller field beside it.
    const std::pair<juce::ToggleButton*, float> checkBoxes[] = {
        { &velocityByKeyButton, 0.3f * w },
        { &velocityByControllerButton, (float) velocityControllerLabel.getX() },
        { &stepOutputButton, (float) outputControllerLabel.getX() },
    };
    // A caption starts just right of its box. Its width is clamped to zero if the next field
    // starts to the left of that point.
    for (const auto& [button, rightEdge] : checkBoxes)
    {
        const auto b = button->getBounds().toFloat();
        const auto left = b.getRight() + 0.012f * w;
        drawCaption (g, button->getButtonText(),
                     { left, b.getCentreY() - 0.025f * h, juce::jmax (0.0f, rightEdge - 0.01f * w - left), 0.05f * h },
                     captionH, juce::Justification::centredLeft);
    }

    const auto presetBox = presets.getBounds().toFloat();
    // The preset caption is placed like the tempo caption, running up to the preset box from the
    // left edge.
    drawCaption (g, "Preset", presetBox.withRightX (presetBox.getX() - 0.015f * w).withLeft (0.0f), captionH,
                 juce::Justification::centredRight);
}
