/*
 * Runs the built command-line remote as a child process against a RemoteRig server and checks its
 * exit code and the lines it prints. runTool starts the process, then runs an optional callback,
 * then pumps this thread's message loop until the process exits. Pumping is needed because the
 * in-process server can only answer while the loop turns. The tests cover the send subcommands,
 * watching a live connection until the host drops it, and discovering advertised hosts.
 */
#include "RemoteRig.h"
#include "remote/RemoteIds.h"

using namespace partivox::test;

namespace
{
juce::File toolFile()
{
    // The path is built from the test executable's folder. If the executable lives in D, its
    // parent is D, and the sibling named "tools" is D/../tools, giving D/../tools/partivox-remote.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getSiblingFile ("tools")
        .getChildFile ("partivox-remote");
}

struct ToolRun
{
    // If the process never starts, finished stays false and exitCode stays -1, so callers that
    // assert run.finished will fail.
    bool finished = false;
    int exitCode = -1;
    juce::StringArray lines;
};

/** Runs the command-line remote while this thread keeps the host's message loop going;
    `meanwhile` runs once the tool has started. */
ToolRun runTool (juce::StringArray args, const std::function<void()>& meanwhile = {}, int timeoutMs = 10000)
{
    ToolRun run;
    const auto tool = toolFile();
    // EXPECT is used rather than ASSERT so that this function still reaches its return and hands
    // back a result.
    EXPECT_TRUE (tool.existsAsFile()) << "build the partivox-remote target: " << tool.getFullPathName();

    // The tool's own path becomes the first argument, as ChildProcess::start expects.
    args.insert (0, tool.getFullPathName());
    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut))
        return run;

    if (meanwhile != nullptr)
        meanwhile();

    // The process is polled while the message loop turns, so the server in this process can answer
    // the tool meanwhile.
    run.finished = pumpUntil ([&] { return ! process.isRunning(); }, timeoutMs);
    if (! run.finished)
        process.kill();
    run.exitCode = (int) process.getExitCode();
    // Trailing whitespace is trimmed before splitting, so the final newline does not produce an
    // empty last line.
    run.lines = juce::StringArray::fromLines (process.readAllProcessOutput().trimEnd());
    return run;
}
} // namespace

TEST (RemoteTool, SendsEveryRequestTheTabletCanSend)
{
    RemoteRig rig;
    rig.place (5, "Five");
    // Every case connects to this one rig, so the cases run in order against shared state. For
    // example, the "preset 5" case relies on slot 5 having been placed above.
    const auto port = juce::String (rig.server.getPort());

    struct Case
    {
        juce::StringArray request;
        int exitCode;
        const char* firstLineStart; // nullptr: no output
        std::function<bool()> effect;
    };
    // For each accepted request, the tool's first output line starts with the reply tree written
    // as XML. The invalid requests "power maybe" and a bare "page" must exit with code 2 and print
    // nothing. The effect function then checks the rig itself: the switches, the page, or the load
    // of Five.xml.
    const Case cases[] = {
        { { "ping" }, 0, "<PingTree ActionID=\"Ping\"", [] { return true; } },
        { { "power", "off" },
          0,
          "<PowerTree ActionID=\"PowerSyncFromHost\" state=\"0\"",
          [&] { return ! rig.engine.switches.isPowerOn(); } },
        { { "bypass", "on" },
          0,
          "<BypassTree ActionID=\"BypassSyncFromHost\" state=\"1\"",
          [&] { return rig.engine.switches.isBypassOn(); } },
        { { "page", "2" },
          0,
          "<SyncVisiblePageTree ActionID=\"SyncVisiblePage\" VisiblePage=\"2\"",
          [&] { return rig.slots.getCurrentPage() == 2; } },
        { { "preset", "5" },
          0,
          "<PerformSelectionTreeHost ActionID=\"PerformSelectionHost\" selectedIndex=\"5\"",
          [&] { return rig.loads.contains ("Five.xml"); } },
        { { "power", "maybe" }, 2, nullptr, [] { return true; } },
        { { "page" }, 2, nullptr, [] { return true; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request.joinIntoString (" "));
        juce::StringArray args{ "--port", port, "send", "127.0.0.1" };
        args.addArray (c.request);
        const auto run = runTool (args);

        ASSERT_TRUE (run.finished);
        EXPECT_EQ (run.exitCode, c.exitCode);
        if (c.firstLineStart != nullptr)
        {
            ASSERT_FALSE (run.lines.isEmpty());
            EXPECT_TRUE (run.lines[0].startsWith (c.firstLineStart)) << run.lines[0];
        }
        else
        {
            EXPECT_TRUE (run.lines.isEmpty());
        }
        EXPECT_TRUE (c.effect());
    }
}

TEST (RemoteTool, WatchPrintsEveryTreeOnALineOfItsOwnUntilTheHostCloses)
{
    RemoteRig rig;
    // The callback waits for the tool to connect, changes the page to 3, gives the change 300 ms
    // to reach the tool, and then restarts the remote to drop the client. This lets the tool end
    // by itself.
    const auto run = runTool ({ "watch", "127.0.0.1", juce::String (rig.server.getPort()) }, [&] {
        ASSERT_TRUE (pumpUntil ([&] { return rig.server.isClientConnected(); }, 5000));
        rig.slots.setCurrentPage (3);
        pumpUntil ([] { return false; }, 300);
        rig.server.startRemote(); // drops the client
    });

    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0);
    // Four lines are expected: the three greeting trees, then the page change, each written on one
    // line.
    ASSERT_EQ (run.lines.size(), 4);
    EXPECT_TRUE (run.lines[0].startsWith ("<PerformSyncTree ActionID=\"SyncPerform\"><QLP_0_Tree "));
    EXPECT_TRUE (run.lines[1].startsWith ("<PowerTree "));
    EXPECT_TRUE (run.lines[2].startsWith ("<BypassTree "));
    EXPECT_EQ (run.lines[3], "<SyncVisiblePageTree ActionID=\"SyncVisiblePage\" VisiblePage=\"3\"/>");
}

TEST (RemoteTool, DiscoverPrintsEachHostOnce)
{
    int port = 0;
    {
        // Binding a UDP socket to port 0 gets a free port from the system. The socket closes when
        // this block ends, so the tool can bind that port.
        juce::DatagramSocket probe;
        ASSERT_TRUE (probe.bindToPort (0, "127.0.0.1"));
        port = probe.getBoundPort();
    }

    std::unique_ptr<DiscoveryAdvertiser> advertiser;
    const auto run = runTool ({ "--port", juce::String (port), "discover", "--seconds", "3" }, [&] {
        // The 300 ms wait gives the tool time to bind the port before the advertiser starts
        // broadcasting to it.
        pumpUntil ([] { return false; }, 300); // the tool binds first
        DiscoveryAdvertiser::Options options;
        options.broadcastPort = port;
        options.listInterfaces = [] {
            // Two fake interfaces are listed, so two distinct hosts are announced. Each must be
            // printed exactly once, even though the broadcasts repeat during the 3 s of listening.
            return std::vector<DiscoveryAdvertiser::InterfaceAddress>{ { "192.0.2.5", "127.0.0.1" }, { "192.0.2.6", "127.0.0.1" } };
        };
        advertiser = std::make_unique<DiscoveryAdvertiser> (options);
        advertiser->start();
    });
    // The advertiser is only created inside the callback, so its ID can be read only after runTool
    // returns.
    const auto id = advertiser->getId();
    advertiser.reset();

    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0);
    ASSERT_EQ (run.lines.size(), 2) << run.lines.joinIntoString ("\n");
    EXPECT_TRUE (run.lines[0].startsWith ("192.0.2.5 45454 \"Parti Control\" id=" + id));
    EXPECT_TRUE (run.lines[1].startsWith ("192.0.2.6 45454 \"Parti Control\" id=" + id));
}
