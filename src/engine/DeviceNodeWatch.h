#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Tells when a device node appears or goes, without looking for it over and over: on Linux
    the system reports the changes in the node's folder, and in the folder's parent while the
    folder itself is missing (a folder made after the watch began is watched from then on).
    The reports are read on the message thread, which calls onChange once the node has come
    or gone. Where the reports cannot be had, exists() looks each time and onChange is never
    called. Message thread: construction, destruction, the calls. */
class DeviceNodeWatch
{
public:
    DeviceNodeWatch (juce::File node, std::function<void()> onChange);
    ~DeviceNodeWatch();

    /** Whether the node is there, as the last report left it. */
    bool exists() const;

    /** Whether changes are reported; when not, exists() looks at the file system. */
    bool isWatching() const noexcept { return reports >= 0; }

private:
    void readReports();
    void watchFolder();

    const juce::File node;
    const std::function<void()> onChange;
    int reports = -1;
    bool present = false;

    JUCE_DECLARE_NON_COPYABLE (DeviceNodeWatch)
};
