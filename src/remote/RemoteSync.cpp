#include "remote/RemoteSync.h"
#include "remote/RemoteTrees.h"

RemoteSync::RemoteSync (RemoteServer& s, QuickLoadSlots& q, SwitchesModel& sw, const MatrixModel& m)
    : server (s),
      slots (q),
      switches (sw),
      matrix (m)
{
    // A new client gets the complete state that does not come on its own: the slots and
    // both switches.
    server.onClientConnected = [this] { sendPerformSync(); };
    server.onClientConnectedPower = [this] {
        sendPower();
        sendBypass();
    };

    // Requests act as the same gesture on the host would; what changes comes back through
    // the sync callbacks and the switches' handlers.
    server.onPresetRequest = [this] (int index) { slots.requestLoad (index); };
    server.onPowerRequest = [this] (bool on) { switches.setPower (on, true); };
    server.onBypassRequest = [this] (bool on) { switches.setBypass (on, true); };
    server.onVisiblePageRequest = [this] (int page) { slots.setCurrentPage (page); };

    slots.addListener (this);
}

RemoteSync::~RemoteSync()
{
    server.onClientConnected = nullptr;
    server.onClientConnectedPower = nullptr;
    server.onPresetRequest = nullptr;
    server.onPowerRequest = nullptr;
    server.onBypassRequest = nullptr;
    server.onVisiblePageRequest = nullptr;
    slots.removeListener (this);
}

void RemoteSync::sendPerformSync()
{
    // Renames re-point slots one by one; without a client there is nobody to build it for.
    if (! server.isClientConnected())
        return;

    server.sendTree (RemoteTrees::buildPerformSyncTree (slots));
}

void RemoteSync::sendSelection()
{
    server.sendTree (RemoteTrees::buildSelectionTree (slots));
    sendMatrix();
}

void RemoteSync::sendMatrix()
{
    server.sendTree (RemoteTrees::buildMatrixTree (matrix));
}

void RemoteSync::sendVisiblePage (int page)
{
    server.sendTree (RemoteTrees::buildVisiblePageTree (page));
}

void RemoteSync::sendPower()
{
    server.sendTree (RemoteTrees::buildPowerTree (switches.isPowerOn()));
}

void RemoteSync::sendBypass()
{
    server.sendTree (RemoteTrees::buildBypassTree (switches.isBypassOn()));
}
