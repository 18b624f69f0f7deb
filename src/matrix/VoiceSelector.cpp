#include "matrix/VoiceSelector.h"

VoiceSelector::VoiceSelector (MatrixModel& m) : matrix (m)
{
    setName ("VoiceSelector");
    for (int k = 1; k <= MatrixModel::numVoices; ++k)
    {
        auto button = std::make_unique<juce::ToggleButton> (juce::String (k));
        button->setName (juce::String (k));
        button->setLookAndFeel (&look);
        // The model decides what is lit; the button only reports the click.
        button->setClickingTogglesState (false);
        button->onClick = [this, k] { matrix.setNumActiveVoices (countAfterClick (matrix.getNumActiveVoices(), k)); };
        addAndMakeVisible (*button);
        buttons[(size_t) (k - 1)] = std::move (button);
    }
    showCount();
}

VoiceSelector::~VoiceSelector()
{
    for (auto& b : buttons)
        b->setLookAndFeel (nullptr);
}

int VoiceSelector::countAfterClick (int count, int k)
{
    if (k <= 1)
        return 1;
    const bool wasLit = k <= count;
    // A click inside the lit block shortens it to the clicked button.
    if (wasLit && k < MatrixModel::numVoices && k + 1 <= count)
        return k;
    return wasLit ? k - 1 : k;
}

void VoiceSelector::showCount()
{
    const auto count = matrix.getNumActiveVoices();
    for (int k = 1; k <= MatrixModel::numVoices; ++k)
        buttons[(size_t) (k - 1)]->setToggleState (k <= count, juce::dontSendNotification);
}

void VoiceSelector::resized()
{
    const auto slot = (float) getWidth() / (float) MatrixModel::numVoices;
    const auto height = 0.8f * (float) getHeight();
    const auto width = juce::jmin (slot, 1.29f * height);
    for (int k = 1; k <= MatrixModel::numVoices; ++k)
    {
        // Button "1" at the right, so that button k stands under voice column k - 1.
        const auto centreX = (float) getWidth() - ((float) k - 0.5f) * slot;
        buttons[(size_t) (k - 1)]->setBounds (
            juce::Rectangle<float> (centreX - 0.5f * width, 0.1f * (float) getHeight(), width, height).toNearestInt());
    }
}
