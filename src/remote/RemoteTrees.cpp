/*
 * Builds the protocol's trees. Each starts from makeTree, which creates a tree of the given type
 * with ActionID as its first property; the second overload adds exactly one property after it.
 * Host trees take their values from the slots or the matrix model, and client trees carry only the
 * request's value. Properties are set in the order written here, which is the order they are
 * streamed.
 */
#include "remote/RemoteTrees.h"

namespace
{
juce::ValueTree makeTree (const juce::Identifier& type, const juce::Identifier& action)
{
    juce::ValueTree tree (type);
    // Stored as a string, not an Identifier, because handleMessage reads it with toString and
    // compares strings.
    tree.setProperty (RemoteIds::actionId, action.toString(), nullptr);
    return tree;
}

/** A tree that carries one value besides its action. */
juce::ValueTree makeTree (const juce::Identifier& type, const juce::Identifier& action, const juce::Identifier& property,
                          const juce::var& value)
{
    auto tree = makeTree (type, action);
    tree.setProperty (property, value, nullptr);
    return tree;
}
} // namespace

juce::ValueTree RemoteTrees::buildPerformSyncTree (const QuickLoadSlots& slots)
{
    auto tree = makeTree (RemoteIds::performSyncTree, RemoteIds::syncPerform);

    // One child per slot, in slot order, typed by index: slot 0 becomes "QLP_0_Tree", slot 7
    // "QLP_7_Tree".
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
    // Selected before waiting, both as ints straight from the slots.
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
    // The range bounds are passed through unchanged from getPolyRange.
    tree.setProperty (RemoteIds::polyRangeStart, start, nullptr);
    tree.setProperty (RemoteIds::polyRangeEnd, end, nullptr);
    // "Mel" is the upper split's toggle, "Low" the lower split's.
    tree.setProperty (RemoteIds::melButtonState, upper, nullptr);
    tree.setProperty (RemoteIds::lowButtonState, lower, nullptr);
    return tree;
}

juce::ValueTree RemoteTrees::buildVisiblePageTree (int page)
{
    // Uses the same SyncVisiblePage action as the client's request at buildVisiblePageRequest;
    // only the tree type differs. handleMessage dispatches on the action alone, so it would handle
    // either tree.
    return makeTree (RemoteIds::syncVisiblePageTree, RemoteIds::syncVisiblePage, RemoteIds::visiblePage, page);
}

juce::ValueTree RemoteTrees::buildPowerTree (bool on)
{
    // Stored as a bool var; handleMessage reads "state" back with a bool cast.
    return makeTree (RemoteIds::powerTree, RemoteIds::powerSyncFromHost, RemoteIds::state, on);
}

juce::ValueTree RemoteTrees::buildBypassTree (bool on)
{
    return makeTree (RemoteIds::bypassTree, RemoteIds::bypassSyncFromHost, RemoteIds::state, on);
}

juce::ValueTree RemoteTrees::buildPresetRequest (int index)
{
    // The index travels as an int var, which handleMessage reads back with an int cast before
    // calling onPresetRequest.
    return makeTree (RemoteIds::presetRequestTree, RemoteIds::presetRequest, RemoteIds::index, index);
}

juce::ValueTree RemoteTrees::buildBypassRequest (bool on)
{
    return makeTree (RemoteIds::bypassTreeClient, RemoteIds::bypassSyncFromClient, RemoteIds::state, on);
}

juce::ValueTree RemoteTrees::buildPowerRequest (bool on)
{
    return makeTree (RemoteIds::powerTreeClient, RemoteIds::powerSyncFromClient, RemoteIds::state, on);
}

juce::ValueTree RemoteTrees::buildVisiblePageRequest (int page)
{
    return makeTree (RemoteIds::syncVisiblePageTreeClient, RemoteIds::syncVisiblePage, RemoteIds::visiblePage, page);
}

juce::ValueTree RemoteTrees::buildPing()
{
    // Carries nothing but its action; the server answers with the same tree.
    return makeTree (RemoteIds::pingTree, RemoteIds::ping);
}
