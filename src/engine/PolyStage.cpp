/*
 * Both parts feed one forwarding lambda, so their messages reach whatever output the engine
 * assigns later, even after construction.
 */
#include "engine/PolyStage.h"

PolyStage::PolyStage (MatrixModel& matrix, SettingsModel& settings, DelayedMessageQueue& timer)
    : polyObject (matrix, settings, timer), splitHumanizer (settings, timer)
{
    auto forward = [this] (juce::MidiMessage& m, int row) {
        if (output != nullptr)
            output (m, row);
    };
    polyObject.output = forward;
    splitHumanizer.output = forward;
}
