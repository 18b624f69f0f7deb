#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>

/** Asks the maker's site once which version is current, on a thread of its own.

    It reads the site's version page ("/version.html") and takes the text between the first
    "<h1>" and the next "</h1>" (tags in any case). The program is up to date when that text
    is empty or is exactly its own version: a plain comparison, so any other text, a lower
    version included, counts as an update. A site that cannot be reached, answers with an
    error or has no heading leaves the program up to date.

    The answer is read with a time-out of 5 seconds and at most 64 KiB; a check that is
    still running when the checker goes is cancelled, so quitting never waits on the site. */
class UpdateChecker : private juce::Thread
{
public:
    /** The maker's site, and the variable that points the check elsewhere (tests, mirrors). */
    static constexpr const char* defaultSite = "https://partivox.orvella.com";
    static constexpr const char* siteVariable = "PARTIVOX_UPDATE_URL";
    static constexpr int timeoutMs = 5000;
    static constexpr int maxPageBytes = 64 * 1024;

    /** The site from PARTIVOX_UPDATE_URL when it is set, otherwise the default. */
    static juce::URL siteFromEnvironment();

    /** The rule, on a page's text. */
    static juce::String headingOf (const juce::String& page);
    static bool isUpToDate (const juce::String& page, const juce::String& ownVersion);

    UpdateChecker (juce::URL site, juce::String ownVersion);
    /** Cancels a running check and waits for its thread (2 s at most). */
    ~UpdateChecker() override;

    /** Starts the one check. Message thread. */
    void start();

    /** Cancels a running check and waits up to 2 s for its thread; true when it ended. */
    bool stop();

    /** True until a check found another version. Any thread. */
    bool isUpToDate() const noexcept { return upToDate.load(); }
    /** True once the check has finished (whatever it found). Any thread. */
    bool hasFinished() const noexcept { return finished.load(); }

    juce::URL getVersionPage() const { return versionPage; }
    juce::URL getUpdatesPage() const { return updatesPage; }

    /** Called on the message thread once the check has finished. */
    std::function<void()> onFinished;

private:
    void run() override;
    juce::String readVersionPage();

    const juce::URL versionPage, updatesPage;
    const juce::String ownVersion;
    std::atomic<bool> upToDate { true };
    std::atomic<bool> finished { false };

    /** The request in flight, so that stop() can cancel it from the message thread. */
    std::mutex streamLock;
    juce::WebInputStream* stream = nullptr;

    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
