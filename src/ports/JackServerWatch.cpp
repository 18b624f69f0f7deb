#include "ports/JackServerWatch.h"

#include <iostream>

JackServerWatch::JackServerWatch (JackPortKit* k, int interval) : kit (k), retry (interval, [this] { tryToReopen(); }, false)
{
    if (kit == nullptr)
        return;
    // Called on a JACK thread: only a message is posted from there.
    kit->setOnServerGone ([this] { triggerAsyncUpdate(); });
    // A server that went before the call above was set is noticed all the same.
    if (! kit->isServerRunning())
        triggerAsyncUpdate();
}

JackServerWatch::~JackServerWatch()
{
    if (kit != nullptr)
        kit->setOnServerGone (nullptr);
    cancelPendingUpdate();
}

void JackServerWatch::handleAsyncUpdate()
{
    if (kit == nullptr)
        return;

    if (kit->isServerRunning() || missing)
        return;

    std::cerr << "Partivox: the JACK server has gone: the ports are away until it runs again; looking for it once a second." << std::endl;
    setMissing (true);
    if (onServerGone != nullptr)
        onServerGone();
    retry.start();
}

void JackServerWatch::tryToReopen()
{
    if (! missing || ! kit->reopen())
        return;

    retry.stop();
    std::cerr << "Partivox: the JACK server runs again: the ports are back as \"" << kit->getClientName() << "\"." << std::endl;
    setMissing (false);
    if (onServerBack != nullptr)
        onServerBack();
    triggerAsyncUpdate();
}

void JackServerWatch::setMissing (bool m)
{
    missing = m;
    if (onStateChanged != nullptr)
        onStateChanged();
}
