/*
 * Tests the update check against canned loopback servers. One test checks the heading rule on its
 * own, and others check the HTTP request, how status, size and an unreachable site affect the
 * answer, stopping during a hanging request, and the site taken from an environment variable. The
 * last checks that the notice draws and opens the update page only once a newer version is
 * reported. checkAgainst runs one checker to its end while turning the message loop, because the
 * finish callback is expected on the message thread.
 */
#include "Gestures.h"
#include "update/CannedWebServer.h"
#include "TestSupport.h"
#include "looks/Palette.h"
#include "update/UpdateChecker.h"
#include "update/UpdateNotice.h"

#include <gtest/gtest.h>

#include <atomic>

using partivox::test::CannedServer;

namespace
{
/** Runs one check and waits for it to finish, turning the message loop. */
bool checkAgainst (const juce::URL& site)
{
    UpdateChecker checker (site, "1.0.1");
    bool told = false;
    checker.onFinished = [&told] { told = true; };
    checker.start();
    // Up to 800 turns of 10 ms, about 8 seconds; the loop leaves as soon as onFinished sets told.
    for (int i = 0; i < 800 && ! told; ++i)
        partivox::test::pumpMessages (10);
    EXPECT_TRUE (checker.hasFinished());
    EXPECT_TRUE (told) << "the result is posted to the message thread";
    // The error, oversized and unreachable cases all expect true here, so "up to date" is also the
    // answer when nothing was learned.
    return checker.isUpToDate();
}
} // namespace

TEST (UpdateChecker, HeadingRule)
{
    struct Case
    {
        const char* page;
        bool upToDate;
    };
    // Going by these cases, only the first h1 counts, its tags match in any case, and its text is
    // not trimmed. The text runs to the closing tag or the end of the page, and it must equal the
    // running version exactly. A page with no heading, or an empty one, counts as up to date.
    const Case cases[] = {
        { "<html><H1>1.0.1</H1></html>", true }, // tags in capitals
        { "<h1>1.0.1</h1>", true },
        { "<h1>1.0.2</h1>", false },
        { "<h1>1.0.0</h1>", false },             // a lower version is another version
        { "<h1> 1.0.1</h1>", false },            // no trimming
        { "<p>1.0.2</p>", true },                // no heading
        { "<h1></h1>", true },                   // an empty heading
        { "<h1>1.0.2", false },                  // no closing tag: to the end
        { "<h1>1.0.1</h1><h1>2.0</h1>", true },  // the first heading counts
        { "", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        EXPECT_EQ (UpdateChecker::isUpToDate (c.page, "1.0.1"), c.upToDate);
    }
}

TEST (UpdateChecker, AsksTheVersionPageOverHttp)
{
    struct Case
    {
        int status;
        juce::String body;
        bool upToDate;
    };
    // The last case puts 70000 bytes before the heading, so a reader that stops at 64 KiB never
    // sees "2.0" and reports up to date.
    const Case cases[] = {
        { 200, "<html><body><H1>1.0.1</H1></body></html>", true },
        { 200, "<h1>1.0.2</h1>", false },
        { 200, "<h1>1.0.0</h1>", false },
        { 200, "<h1> 1.0.1</h1>", false },
        { 200, "<p>nothing to see</p>", true },
        { 500, "<h1>9.9.9</h1>", true },                               // an error page counts as no answer
        { 200, juce::String::repeatedString ("x", 70000) + "<h1>2.0</h1>", true }, // beyond 64 KiB is not read
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body.substring (0, 40));
        CannedServer server (c.status, c.body);
        EXPECT_EQ (checkAgainst (server.site()), c.upToDate);
        const auto requests = server.requests();
        ASSERT_FALSE (requests.isEmpty());
        // The failure message joins every recorded request line, so a wrong path or method shows
        // up in the output.
        EXPECT_TRUE (requests[0].startsWith ("GET /version.html ")) << requests.joinIntoString (" | ").toStdString();
    }
}

TEST (UpdateChecker, AnUnreachableSiteShowsNothing)
{
    juce::StreamingSocket probe;
    // Binding to port 0 and closing again yields a port that was free a moment ago, so the
    // connection is most likely refused.
    ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
    const auto port = probe.getBoundPort();
    probe.close(); // nothing listens there now
    EXPECT_TRUE (checkAgainst (juce::URL ("http://127.0.0.1:" + juce::String (port))));
}

TEST (UpdateChecker, QuittingWhileTheSiteHangsEndsTheCheck)
{
    CannedServer server (200, {}, true);
    UpdateChecker checker (server.site(), "1.0.1");
    checker.start();
    // Waits up to about 2 s for the request line to arrive, which shows the checker is blocked on
    // the hanging server rather than not yet started.
    for (int i = 0; i < 200 && server.requests().isEmpty(); ++i)
        juce::Thread::sleep (10);
    ASSERT_FALSE (server.requests().isEmpty()) << "the request was made";
    EXPECT_TRUE (checker.stop()) << "the check's thread ended by itself, not killed";
    // A check cut off before any answer leaves the up-to-date result, so no notice would show.
    EXPECT_TRUE (checker.isUpToDate());
}

TEST (UpdateChecker, SiteComesFromTheEnvironment)
{
    // The variable is cleared before and after, so neither an outside setting nor this test's
    // value leaks into other checks.
    unsetenv (UpdateChecker::siteVariable);
    EXPECT_EQ (UpdateChecker::siteFromEnvironment().toString (false), UpdateChecker::defaultSite);
    EXPECT_TRUE (UpdateChecker::siteFromEnvironment().getScheme() == "https");
    setenv (UpdateChecker::siteVariable, "http://127.0.0.1:8080", 1);
    EXPECT_EQ (UpdateChecker::siteFromEnvironment().toString (false), "http://127.0.0.1:8080");
    unsetenv (UpdateChecker::siteVariable);
}

TEST (UpdateNotice, ShowsAndOpensOnlyWhenThereIsAnUpdate)
{
    CannedServer server (200, "<h1>1.0.2</h1>");
    UpdateChecker checker (server.site(), "1.0.1");
    UpdateNotice notice (checker);
    juce::Array<juce::URL> opened;
    notice.openPage = [&opened] (const juce::URL& u) { opened.add (u); };
    notice.setBounds (0, 0, 120, 20);
    juce::Component window;
    window.setSize (200, 40);
    window.addAndMakeVisible (notice);
    partivox::test::Gestures gestures (window);

    // Counts pixels exactly equal to Palette::accent in a snapshot of the notice; 0 means nothing
    // is drawn in that colour.
    const auto accentPixels = [&notice] {
        const auto image = notice.createComponentSnapshot (notice.getLocalBounds());
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y) == Palette::accent ? 1 : 0;
        return n;
    };

    EXPECT_EQ (accentPixels(), 0) << "nothing while up to date";
    // A click before any newer version is known must not open anything.
    gestures.click (notice);
    EXPECT_TRUE (opened.isEmpty());

    checker.start();
    for (int i = 0; i < 800 && ! checker.hasFinished(); ++i)
        partivox::test::pumpMessages (10);
    ASSERT_FALSE (checker.isUpToDate());
    EXPECT_GT (accentPixels(), 1000);
    gestures.click (notice);
    ASSERT_EQ (opened.size(), 1);
    // The page opened is the site's root with "/updates" appended.
    EXPECT_EQ (opened[0].toString (false), server.site().toString (false) + "/updates");
}
