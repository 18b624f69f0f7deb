#include "remote/RemoteTrees.h"

namespace
{
juce::ValueTree makeTree (const juce::Identifier& type, const juce::Identifier& action)
{
    juce::ValueTree tree (type);
    tree.setProperty (RemoteIds::actionId, action.toString(), nullptr);
    return tree;
}
} // namespace

juce::ValueTree RemoteTrees::buildPerformSyncTree (const QuickLoadSlots& slots)
{
    auto tree = makeTree (RemoteIds::performSyncTree, RemoteIds::syncPerform);

    for (int i = 0; i < slots.getNumSlots(); ++i)
    {
        const auto& slot = slots.getSlot (i);
        juce::ValueTree child (RemoteIds::slotTreeType (i));
        child.setProperty (RemoteIds::name, slot.getName(), nullptr);
        child.setProperty (RemoteIds::inst, slot.getInstrumentText(), nullptr);
        child.setProperty (RemoteIds::desc, slot.getDescriptionText(), nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

juce::ValueTree RemoteTrees::buildSelectionTree (int selectedIndex, int waitingIndex)
{
    auto tree = makeTree (RemoteIds::performSelectionTreeHost, RemoteIds::performSelectionHost);
    tree.setProperty (RemoteIds::selectedIndex, selectedIndex, nullptr);
    tree.setProperty (RemoteIds::waitingIndex, waitingIndex, nullptr);
    return tree;
}

juce::ValueTree RemoteTrees::buildSelectionTree (const QuickLoadSlots& slots)
{
    return buildSelectionTree (slots.getSelectedIndex(), slots.getWaitingIndex());
}

juce::ValueTree RemoteTrees::buildMatrixTree (const MatrixModel& matrix)
{
    // The voice buttons below the number of active voices are the ones lit, so the count of
    // lit buttons up to the first dark one is that number (8 with all lit).
    const auto [start, end] = matrix.getPolyRange();
    const auto [lower, upper] = matrix.getSplitStates();

    auto tree = makeTree (RemoteIds::partiMatrixTree, RemoteIds::syncVoicesAndPolyRange);
    tree.setProperty (RemoteIds::numVoices, matrix.getNumActiveVoices(), nullptr);
    tree.setProperty (RemoteIds::polyRangeStart, start, nullptr);
    tree.setProperty (RemoteIds::polyRangeEnd, end, nullptr);
    // "Mel" is the upper split's toggle, "Low" the lower split's.
    tree.setProperty (RemoteIds::melButtonState, upper, nullptr);
    tree.setProperty (RemoteIds::lowButtonState, lower, nullptr);
    return tree;
}

juce::ValueTree RemoteTrees::buildVisiblePageTree (int page)
{
    auto tree = makeTree (RemoteIds::syncVisiblePageTree, RemoteIds::syncVisiblePage);
    tree.setProperty (RemoteIds::visiblePage, page, nullptr);
    return tree;
}

juce::ValueTree RemoteTrees::buildPowerTree (bool on)
{
    auto tree = makeTree (RemoteIds::powerTree, RemoteIds::powerSyncFromHost);
    tree.setProperty (RemoteIds::state, on, nullptr);
    return tree;
}

juce::ValueTree RemoteTrees::buildBypassTree (bool on)
{
    auto tree = makeTree (RemoteIds::bypassTree, RemoteIds::bypassSyncFromHost);
    tree.setProperty (RemoteIds::state, on, nullptr);
    return tree;
}

juce::ValueTree RemoteTrees::buildPresetRequest (int index)
{
    auto tree = makeTree (RemoteIds::presetRequestTree, RemoteIds::presetRequest);
    tree.setProperty (RemoteIds::index, index, nullptr);
    return tree;
}

juce::ValueTree RemoteTrees::buildBypassRequest (bool on)
{
    auto tree = makeTree (RemoteIds::bypassTreeClient, RemoteIds::bypassSyncFromClient);
    tree.setProperty (RemoteIds::state, on, nullptr);
    return tree;
}

juce::ValueTree RemoteTrees::buildPowerRequest (bool on)
{
    auto tree = makeTree (RemoteIds::powerTreeClient, RemoteIds::powerSyncFromClient);
    tree.setProperty (RemoteIds::state, on, nullptr);
    return tree;
}

juce::ValueTree RemoteTrees::buildVisiblePageRequest (int page)
{
    auto tree = makeTree (RemoteIds::syncVisiblePageTreeClient, RemoteIds::syncVisiblePage);
    tree.setProperty (RemoteIds::visiblePage, page, nullptr);
    return tree;
}

juce::ValueTree RemoteTrees::buildPing()
{
    return makeTree (RemoteIds::pingTree, RemoteIds::ping);
}
