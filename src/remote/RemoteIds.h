#pragma once

#include <juce_core/juce_core.h>

/** Every tree type, property name and action of the tablet protocol. The tablet matches
    these byte for byte, so they are spelled here once and used from here. */
namespace RemoteIds
{
// Host to client: tree types.
inline const juce::Identifier performSyncTree{ "PerformSyncTree" };
inline const juce::Identifier performSelectionTreeHost{ "PerformSelectionTreeHost" };
inline const juce::Identifier partiMatrixTree{ "PartiMatrixTree" };
inline const juce::Identifier syncVisiblePageTree{ "SyncVisiblePageTree" };
inline const juce::Identifier powerTree{ "PowerTree" };
inline const juce::Identifier bypassTree{ "BypassTree" };

// Client to host: tree types. The host never looks at them; these are the ones our own
// client writes.
inline const juce::Identifier presetRequestTree{ "PresetRequestTree" };
inline const juce::Identifier bypassTreeClient{ "BypassTreeClient" };
inline const juce::Identifier powerTreeClient{ "PowerTreeClient" };
inline const juce::Identifier syncVisiblePageTreeClient{ "SyncVisiblePageTreeClient" };
inline const juce::Identifier pingTree{ "PingTree" };

// One slot of "PerformSyncTree" is "QLP_" + index + "_Tree".
inline const juce::String slotTreePrefix{ "QLP_" };
inline const juce::String slotTreeSuffix{ "_Tree" };

inline juce::Identifier slotTreeType (int slotIndex)
{
    return slotTreePrefix + juce::String (slotIndex) + slotTreeSuffix;
}

// Properties.
inline const juce::Identifier actionId{ "ActionID" };
inline const juce::Identifier name{ "Name" };
inline const juce::Identifier inst{ "Inst" };
inline const juce::Identifier desc{ "Desc" };
inline const juce::Identifier selectedIndex{ "selectedIndex" };
inline const juce::Identifier waitingIndex{ "waitingIndex" };
inline const juce::Identifier numVoices{ "NumVoices" };
inline const juce::Identifier polyRangeStart{ "PolyRangeStart" };
inline const juce::Identifier polyRangeEnd{ "PolyRangeEnd" };
inline const juce::Identifier melButtonState{ "MelButtonState" };
inline const juce::Identifier lowButtonState{ "LowButtonState" };
inline const juce::Identifier visiblePage{ "VisiblePage" };
inline const juce::Identifier state{ "state" };
inline const juce::Identifier index{ "index" };

// Values of "ActionID", host to client.
inline const juce::Identifier syncPerform{ "SyncPerform" };
inline const juce::Identifier performSelectionHost{ "PerformSelectionHost" };
inline const juce::Identifier syncVoicesAndPolyRange{ "SyncVoicesAndPolyRange" };
inline const juce::Identifier syncVisiblePage{ "SyncVisiblePage" };
inline const juce::Identifier powerSyncFromHost{ "PowerSyncFromHost" };
inline const juce::Identifier bypassSyncFromHost{ "BypassSyncFromHost" };

// Values of "ActionID", client to host ("SyncVisiblePage" serves both ways).
inline const juce::Identifier presetRequest{ "PresetRequest" };
inline const juce::Identifier bypassSyncFromClient{ "BypassSyncFromClient" };
inline const juce::Identifier powerSyncFromClient{ "PowerSyncFromClient" };
inline const juce::Identifier ping{ "Ping" };

// The discovery announcement.
inline const juce::Identifier serviceElement{ "PartiControlService" };
inline const juce::Identifier serviceId{ "id" };
inline const juce::Identifier serviceName{ "name" };
inline const juce::Identifier serviceAddress{ "address" };
inline const juce::Identifier servicePort{ "port" };
inline const juce::String serviceNameValue{ "Parti Control" };

/** The port of both the announcement and the connection. */
inline constexpr int defaultPort = 45454;
} // namespace RemoteIds
