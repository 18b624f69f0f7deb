// The built program started from a command line: the options that only print, the wrong
// ones, and a whole run without a window and without a display, driven by both remotes and
// ended by a signal.
#include "e2e/ProgramRig.h"
#include "ports/JackTestServer.h"
#include "presets/GlobalSaveIds.h"
#include "files/SafeXml.h"
#include "update/CannedWebServer.h"
#include "web/WebTestClient.h"
#include "PartivoxVersion.h"

#include <gtest/gtest.h>

using namespace partivox::test;

namespace
{
juce::String builtProgram() { return juce::SystemStats::getEnvironmentVariable ("PARTIVOX_APP", {}); }

struct PrintCase
{
    const char* name;
    juce::StringArray arguments;
    int status;
    const char* expectedOut;
    const char* expectedErr;
};
} // namespace

// Options that end the run at once. None of them may start anything: no data folder is
// made, so nothing was read or written.
TEST (CommandLineOptions, PrintingAndWrongOptionsEndBeforeAnythingStarts)
{
    ASSERT_TRUE (juce::File (builtProgram()).existsAsFile()) << "PARTIVOX_APP=" << builtProgram();
    const auto version = "Partivox " + juce::String (PartivoxVersion::text) + "\n";
    const PrintCase cases[] = {
        { "help", { "--help" }, 0, "Usage: Partivox [OPTION]...", "" },
        { "version", { "--version" }, 0, version.toRawUTF8(), "" },
        { "unknown option", { "--fullscreen" }, 2, "", "Partivox: unknown option \"--fullscreen\"\n\nUsage: Partivox [OPTION]..." },
        { "bad port beside a window option", { "--no-window", "--remote-port", "99999" }, 2, "",
          "\"99999\" is not a port number" },
        { "a stray argument", { "--no-window", "preset.xml" }, 2, "", "unexpected argument \"preset.xml\"" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProgramRig rig;
        ProgramProcess::Setup setup;
        setup.program = builtProgram();
        setup.arguments = c.arguments;
        setup.home = rig.home;
        setup.withDisplay = false;
        ProgramProcess run;
        ASSERT_TRUE (run.start (setup));
        EXPECT_EQ (run.waitForExit (10000), c.status);
        EXPECT_TRUE (run.output().startsWith (c.expectedOut)) << run.output();
        EXPECT_TRUE (run.errors().contains (c.expectedErr)) << run.errors();
        if (c.status == 2)
        {
            EXPECT_TRUE (run.errors().contains ("--remote-port N")) << "the usage follows the reason";
        }
        EXPECT_FALSE (rig.dataFolder().exists()) << "nothing may start";
    }
}

// Without a window the update check's finding goes to standard output; --no-update-check
// asks the site nothing at all.
TEST (CommandLineOptions, TheUpdateCheckAsksTheSiteUnlessItIsSwitchedOff)
{
    ASSERT_TRUE (juce::File (builtProgram()).existsAsFile()) << "PARTIVOX_APP=" << builtProgram();
    for (const bool checks : { true, false })
    {
        SCOPED_TRACE (checks ? "checking" : "--no-update-check");
        CannedServer site (200, "<h1>99.0</h1>");
        ProgramRig rig;
        juce::StringArray arguments { "--no-window", "--remote-port", "46103", "--web-port", "46104" };
        if (! checks)
            arguments.add ("--no-update-check");
        ASSERT_TRUE (rig.startWithoutWindow (builtProgram(), arguments, { { "PARTIVOX_UPDATE_URL", site.site().toString (false).toStdString() } }));
        ASSERT_EQ (rig.connectRemote (46103).size(), 3u) << rig.program.errors();

        const auto told = [&rig] { return rig.program.output().contains ("A newer version of Partivox is available: "); };
        for (int i = 0; i < 100 && ! told() && site.requests().isEmpty(); ++i)
            juce::Thread::sleep (50);
        if (checks)
        {
            for (int i = 0; i < 100 && ! told(); ++i)
                juce::Thread::sleep (50);
            EXPECT_TRUE (told()) << rig.program.output();
            ASSERT_EQ (site.requests().size(), 1);
            EXPECT_TRUE (site.requests()[0].startsWith ("GET /version.html ")) << site.requests()[0];
        }
        else
        {
            EXPECT_FALSE (told());
            EXPECT_TRUE (site.requests().isEmpty()) << site.requests().joinIntoString ("\n");
        }
        rig.remote.close();
        EXPECT_EQ (rig.program.stop (SIGTERM), 0);
    }
}

namespace
{
class WithoutAWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::File (builtProgram()).existsAsFile()) << "PARTIVOX_APP=" << builtProgram();
        const auto problem = server.start();
        ASSERT_TRUE (problem.isEmpty()) << problem.toStdString();
    }
    void TearDown() override { server.stop(); }

    // Ports other than the defaults, so the options are seen to take effect.
    static constexpr int remotePort = 46101, webPort = 46102;

    JackTestServer server;
};
} // namespace

// A rack machine's run: no display at all; the tablet remote on the port given, the browser
// remote on its port, a chord through the loopback input divided onto three ports, and a
// termination signal that ends it as a confirmed quit does (settings saved, ports closed,
// status 0), the window size the last windowed run left kept in the settings.
TEST_F (WithoutAWindow, PlaysThroughBothRemotesAndEndsOnASignalLikeAConfirmedQuit)
{
    for (int signal : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signal == SIGTERM ? "SIGTERM" : "SIGINT");
        ProgramRig rig;
        rig.writeSettings (3, rig.writePreset ("Three", 3));
        ASSERT_TRUE (rig.startWithoutWindow (builtProgram(), { "--no-window", "--no-update-check", "--remote-port",
                                                               juce::String (remotePort), "--web-port=" + juce::String (webPort) }));

        const auto greeting = rig.connectRemote (remotePort);
        ASSERT_EQ (greeting.size(), 3u) << "no tablet remote on port " << remotePort << "\n" << rig.program.errors();
        ASSERT_TRUE (greeting[0].hasType (RemoteIds::performSyncTree));
        ASSERT_NO_FATAL_FAILURE (rig.startProbe (3));

        // The browser remote loads slot 3; the tablet sees it.
        const auto key = rig.dataFolder().getChildFile ("WebRemoteKey").loadFileAsString().trim();
        ASSERT_EQ (key.length(), 32);
        const auto answer = httpRequest ("127.0.0.1", webPort, "POST", "/action",
                                         { { "Cookie", "partivox_remote_key=" + key.toStdString() }, { "Content-Type", "application/json" } },
                                         R"({"action":"load","slot":3})");
        ASSERT_GE (answer.status, 200) << "no browser remote on port " << webPort;
        ASSERT_LT (answer.status, 300) << answer.body;
        const auto selection = rig.receiveType (RemoteIds::performSelectionTreeHost);
        ASSERT_TRUE (selection.isValid());
        EXPECT_EQ ((int) selection[RemoteIds::selectedIndex], 3);

        ASSERT_NO_FATAL_FAILURE (rig.playChordAndHearItDivided());

        // The settings file is written again on the way out, and only then.
        ASSERT_TRUE (rig.settingsFile().deleteFile());
        rig.remote.close();
        EXPECT_EQ (rig.program.stop (signal), 0) << rig.program.errors();
        // The three steps of the quit path, in order (notes still queued at the signal may
        // report their gone owner in between).
        const auto output = rig.program.output();
        const auto first = output.indexOf ("Shutting down 1"), second = output.indexOf ("Shutting down 2"),
                   third = output.indexOf ("Shutting down 3");
        EXPECT_TRUE (first >= 0 && first < second && second < third) << output;
        auto saved = SafeXml::load (rig.settingsFile());
        ASSERT_NE (saved, nullptr) << "the settings were not saved";
        const auto tree = juce::ValueTree::fromXml (*saved);
        const auto zoom = tree.getChildWithName (GlobalSaveIds::zoomSettings);
        EXPECT_FLOAT_EQ ((float) zoom[GlobalSaveIds::windowSizeX], 0.6f);
        EXPECT_FLOAT_EQ ((float) zoom[GlobalSaveIds::windowSizeY], 0.55f);
        EXPECT_TRUE (tree.getChildWithName (GlobalSaveIds::quickLoadPresets)[GlobalSaveIds::quickLoadPreset (3)].toString().endsWith ("Three.xml"));
        EXPECT_EQ ((int) tree.getChildWithName (GlobalSaveIds::webRemote)[GlobalSaveIds::port], 45455)
            << "the port given for the run is not stored";
    }
}
