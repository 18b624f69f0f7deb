#pragma once

#include "looks/TextButtonLAF.h"
#include "matrix/MatrixModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The voice selector: eight buttons "1" … "8", laid out from the right (button k stands
    under voice column k - 1). The lit buttons are the model's number of active voices and
    always form a block from "1": a click on a dark button lights the block up to it, a
    click inside the block shortens it to the clicked button, a click on the block's last
    button takes that one away, and "1" always gives one voice. Message thread. */
class VoiceSelector : public juce::Component
{
public:
    explicit VoiceSelector (MatrixModel& matrix);
    ~VoiceSelector() override;

    /** The number of voices after a click on button k (1..8) with `count` voices lit. */
    static int countAfterClick (int count, int k);

    /** Lights the buttons below the model's count, without notification. */
    void showCount();

    juce::ToggleButton& getButton (int k) { return *buttons[(size_t) (k - 1)]; }

    void resized() override;

private:
    MatrixModel& matrix;
    TextButtonLAF look;
    std::array<std::unique_ptr<juce::ToggleButton>, MatrixModel::numVoices> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceSelector)
};
