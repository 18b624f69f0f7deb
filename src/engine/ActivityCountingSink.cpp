/*
 * Passes each message on to the wrapped port sink, then counts it per port with one atomic
 * increment; an eventfd that the message loop watches carries one wake-up from the sending thread
 * to onActivity whenever the watcher has gone to rest.
 */
#include "engine/ActivityCountingSink.h"

#include <sys/eventfd.h>
#include <unistd.h>

ActivityCountingSink::ActivityCountingSink (OutputPortSink& p) : ports (p)
{
    wakeFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Without the eventfd, sends are still counted but onActivity is never called.
    if (wakeFd >= 0)
        juce::LinuxEventLoop::registerFdCallback (wakeFd, [this] (int) { takeWakeUp(); });
}

ActivityCountingSink::~ActivityCountingSink()
{
    if (wakeFd < 0)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (wakeFd);
    ::close (wakeFd);
}

void ActivityCountingSink::sendToPort (int portIndex, const juce::uint8* data, int numBytes, SteadyTime moment)
{
    ports.sendToPort (portIndex, data, numBytes, moment);
    // The message is sent whatever its index; only indexes below 32 and below the connected count
    // are counted, so a send on port 40 goes out uncounted.
    if (portIndex < 0 || portIndex >= numPorts || portIndex >= ports.getNumConnectedPorts())
        return;

    counts[(size_t) portIndex].fetch_add (1);
    // Both sides use sequentially consistent order: a watcher that rests and then reads the
    // counts either sees this message or is woken by it.
    if (resting.load() && resting.exchange (false))
        wakeWatcher();
}

std::uint32_t ActivityCountingSink::getSendCount (int portIndex) const noexcept
{
    return portIndex >= 0 && portIndex < numPorts ? counts[(size_t) portIndex].load() : 0;
}

void ActivityCountingSink::wakeWatcher() noexcept
{
    if (wakeFd >= 0)
        (void) ::eventfd_write (wakeFd, 1);
}

void ActivityCountingSink::takeWakeUp()
{
    eventfd_t value = 0;
    (void) ::eventfd_read (wakeFd, &value);
    if (onActivity != nullptr)
        onActivity();
}
