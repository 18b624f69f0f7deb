#include "engine/DeviceNodeWatch.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
constexpr juce::uint32 entriesComeAndGo = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
} // namespace

DeviceNodeWatch::DeviceNodeWatch (juce::File watchedNode, std::function<void()> changed)
    : node (std::move (watchedNode)), onChange (std::move (changed))
{
    // The reports are read by the message loop; without one, exists() looks each time.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    reports = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    if (reports < 0)
        return;
    const auto parent = node.getParentDirectory().getParentDirectory();
    if (::inotify_add_watch (reports, parent.getFullPathName().toRawUTF8(), entriesComeAndGo) < 0)
    {
        ::close (reports);
        reports = -1;
        return;
    }
    // Watched before looking, so that a node made in between is reported.
    watchFolder();
    present = node.exists();
    juce::LinuxEventLoop::registerFdCallback (reports, [this] (int) { readReports(); });
}

DeviceNodeWatch::~DeviceNodeWatch()
{
    if (reports >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (reports);
        ::close (reports);
    }
}

bool DeviceNodeWatch::exists() const
{
    return reports >= 0 ? present : node.exists();
}

void DeviceNodeWatch::watchFolder()
{
    // Fails while the folder is missing; its parent's report brings us back when it comes.
    // Watching a folder already watched changes nothing.
    ::inotify_add_watch (reports, node.getParentDirectory().getFullPathName().toRawUTF8(), entriesComeAndGo);
}

void DeviceNodeWatch::readReports()
{
    // Which entry a report names does not matter: these folders change rarely, and one look
    // after all of them settles it.
    alignas (inotify_event) char buffer[4096];
    while (::read (reports, buffer, sizeof (buffer)) > 0)
    {
    }

    watchFolder();
    const auto nowPresent = node.exists();
    if (nowPresent == present)
        return;
    present = nowPresent;
    if (onChange != nullptr)
        onChange();
}
#else
DeviceNodeWatch::DeviceNodeWatch (juce::File watchedNode, std::function<void()> changed)
    : node (std::move (watchedNode)), onChange (std::move (changed))
{}

DeviceNodeWatch::~DeviceNodeWatch() = default;

bool DeviceNodeWatch::exists() const
{
    return node.exists();
}

void DeviceNodeWatch::readReports() {}
void DeviceNodeWatch::watchFolder() {}
#endif
