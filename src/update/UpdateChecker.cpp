/*
 * Reads a version page on its own thread and compares its first h1 heading with the program's
 * version. The result goes into atomics. onFinished is then posted to the message thread, guarded
 * by a shared alive flag, so that a destroyed checker is never called. stop() cancels the request
 * in flight under streamLock.
 */
#include "update/UpdateChecker.h"

juce::URL UpdateChecker::siteFromEnvironment()
{
    // A value of only whitespace counts as unset.
    const auto configured = juce::SystemStats::getEnvironmentVariable (siteVariable, {}).trim();
    return juce::URL (configured.isNotEmpty() ? configured : juce::String (defaultSite));
}

juce::String UpdateChecker::headingOf (const juce::String& page)
{
    // For "<H1>2.1</h1>", start is 0, rest is "2.1</h1>", end is 3, and the heading is "2.1".
    // Without a closing tag, everything after "<h1>" is returned.
    const auto start = page.indexOfIgnoreCase ("<h1>");
    if (start < 0)
        return {};
    const auto rest = page.substring (start + 4);
    const auto end = rest.indexOfIgnoreCase ("</h1>");
    return end < 0 ? rest : rest.substring (0, end);
}

bool UpdateChecker::isUpToDate (const juce::String& page, const juce::String& version)
{
    const auto heading = headingOf (page);
    return heading.isEmpty() || heading == version;
}

UpdateChecker::UpdateChecker (juce::URL site, juce::String version)
    : juce::Thread ("UpdateCheckThread"),
      versionPage (site.getChildURL ("version.html")),
      updatesPage (site.getChildURL ("updates")),
      ownVersion (std::move (version))
{
}

UpdateChecker::~UpdateChecker()
{
    // Cleared first, so a posted callback that runs from here on does nothing.
    alive->store (false);
    stop();
}

void UpdateChecker::start()
{
    startThread();
}

bool UpdateChecker::stop()
{
    // readVersionPage checks the exit flag under the same lock before it publishes its stream. So
    // the stream is either never published or is cancelled here.
    signalThreadShouldExit();
    {
        const std::lock_guard<std::mutex> lock (streamLock);
        if (stream != nullptr)
            stream->cancel();
    }
    return stopThread (2000);
}

juce::String UpdateChecker::readVersionPage()
{
    juce::WebInputStream request (versionPage, false);
    request.withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (3);
    {
        const std::lock_guard<std::mutex> lock (streamLock);
        if (threadShouldExit())
            return {};
        stream = &request;
    }

    juce::MemoryOutputStream page;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // A status outside 200–299 leaves ok false. The empty result then counts as up to date.
    bool ok = request.connect (nullptr) && request.getStatusCode() >= 200 && request.getStatusCode() < 300;
    while (ok && ! threadShouldExit() && ! request.isExhausted())
    {
        char buffer[4096];
        // After 65000 bytes, wanted is 536. At 65536 bytes it is 0 and the loop ends.
        const auto wanted = juce::jmin ((int) sizeof (buffer), maxPageBytes - (int) page.getDataSize());
        if (wanted <= 0 || juce::Time::getMillisecondCounter() > deadline)
            break;
        const auto got = request.read (buffer, wanted);
        if (got <= 0)
            break;
        page.write (buffer, (size_t) got);
    }

    {
        const std::lock_guard<std::mutex> lock (streamLock);
        // Cleared before the request goes out of scope, so stop() never cancels a destroyed
        // stream.
        stream = nullptr;
    }
    return ok && ! threadShouldExit() ? page.toUTF8() : juce::String();
}

void UpdateChecker::run()
{
    upToDate = isUpToDate (readVersionPage(), ownVersion);
    // Set after upToDate, so a reader that sees finished also sees the result.
    finished = true;

    std::weak_ptr<std::atomic<bool>> weakAlive = alive;
    juce::MessageManager::callAsync ([this, weakAlive] {
        if (auto a = weakAlive.lock(); a != nullptr && a->load() && onFinished != nullptr)
            onFinished();
    });
}
