#pragma once

#include "matrix/MatrixModel.h"
#include "perform/QuickLoadSlots.h"
#include "remote/RemoteServer.h"
#include "settings/SwitchesModel.h"

/** Connects the remote server to the models, as the main component wires them: what a
    client asks for goes to the slots and switches, and every change goes back to the
    client as the tree that describes it.

    It installs the server's six callbacks and follows the slots as one of their
    listeners. The power and bypass switches and the matrix have other listeners too, so
    their owner calls sendPower(), sendBypass() and sendMatrix() from its own handlers.

    Message thread. */
class RemoteSync : private QuickLoadSlots::Listener
{
public:
    RemoteSync (RemoteServer& server, QuickLoadSlots& slots, SwitchesModel& switches, const MatrixModel& matrix);
    /** Takes back the callbacks it installed and stops following the slots. */
    ~RemoteSync() override;

    /** The whole slot list ("PerformSyncTree"). */
    void sendPerformSync();
    /** The selection, then the matrix ("PerformSelectionTreeHost", "PartiMatrixTree"). */
    void sendSelection();
    void sendMatrix();
    void sendVisiblePage (int page);
    void sendPower();
    void sendBypass();

private:
    // QuickLoadSlots::Listener
    void selectionChanged() override { sendSelection(); }
    void slotsChanged() override { sendPerformSync(); }
    void visiblePageChanged (int page) override { sendVisiblePage (page); }

    RemoteServer& server;
    QuickLoadSlots& slots;
    SwitchesModel& switches;
    const MatrixModel& matrix;

    JUCE_DECLARE_NON_COPYABLE (RemoteSync)
};
