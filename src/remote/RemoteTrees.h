#pragma once

#include "matrix/MatrixModel.h"
#include "perform/QuickLoadSlots.h"
#include "remote/RemoteIds.h"

#include <juce_data_structures/juce_data_structures.h>

/** Builds every tree of the tablet protocol, properties in the order the tablet reads them.
    Host trees are built from the models; client trees are what our own client sends.
    Message thread (the models are read there). */
class RemoteTrees
{
public:
    // Host to client.
    static juce::ValueTree buildPerformSyncTree (const QuickLoadSlots& slots);
    static juce::ValueTree buildSelectionTree (int selectedIndex, int waitingIndex);
    static juce::ValueTree buildSelectionTree (const QuickLoadSlots& slots);
    static juce::ValueTree buildMatrixTree (const MatrixModel& matrix);
    static juce::ValueTree buildVisiblePageTree (int page);
    static juce::ValueTree buildPowerTree (bool on);
    static juce::ValueTree buildBypassTree (bool on);

    // Client to host.
    static juce::ValueTree buildPresetRequest (int index);
    static juce::ValueTree buildBypassRequest (bool on);
    static juce::ValueTree buildPowerRequest (bool on);
    static juce::ValueTree buildVisiblePageRequest (int page);
    static juce::ValueTree buildPing();
};
