// The built program, really started (under the test's X display, in the test's network
// namespace that holds only loopback), on a private JACK server, with a prepared home
// folder; driven through its loopback port and the remote protocol, heard through a JACK
// client of the test's own on its output ports.
#include "e2e/WindowDriver.h"
#include "app/MainLayout.h"
#include "keyboard/KeyboardRange.h"
#include "looks/Palette.h"
#include "matrix/MatrixGeometry.h"
#include "matrix/MatrixLayout.h"
#include "matrix/MatrixModel.h"
#include "ports/JackTestClient.h"
#include "ports/JackTestServer.h"
#include "presets/GlobalSaveIds.h"
#include "presets/PresetDocument.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteIds.h"
#include "remote/RemoteTrees.h"
#include "settings/MenuBar.h"
#include "settings/SettingsModel.h"
#include "settings/InputList.h"
#include "settings/SettingsPage.h"
#include "TestSupport.h"
#include "web/BrowserSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <linux/capability.h>
#include <map>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace partivox::test;

namespace
{
std::vector<juce::uint8> noteOn (int note, int channel = 1, int velocity = 100) { return { (juce::uint8) (0x90 | (channel - 1)), (juce::uint8) note, (juce::uint8) velocity }; }
std::vector<juce::uint8> noteOff (int note) { return { 0x80, (juce::uint8) note, 64 }; }
std::vector<juce::uint8> controller (int number, int value) { return { 0xb0, (juce::uint8) number, (juce::uint8) value }; }

bool isAllNotesOff (const std::vector<juce::uint8>& b) { return b.size() == 3 && b[0] == 0xb0 && b[1] == 0x7b; }
bool isNoteOffBytes (const std::vector<juce::uint8>& b) { return ! b.empty() && (b[0] & 0xf0) == 0x80; }

/** Drops what the engine sends when it silences its ports (note-offs and all-notes-off). */
std::vector<JackTestClient::Event> withoutSilencing (std::vector<JackTestClient::Event> events)
{
    events.erase (std::remove_if (events.begin(), events.end(),
                                  [] (const JackTestClient::Event& e) { return isAllNotesOff (e.bytes) || isNoteOffBytes (e.bytes); }),
                  events.end());
    return events;
}

class WholeProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        appPath = juce::SystemStats::getEnvironmentVariable ("PARTIVOX_APP", {});
        ASSERT_TRUE (juce::File (appPath).existsAsFile()) << "the built program is missing (PARTIVOX_APP=" << appPath << ")";
        ASSERT_TRUE (juce::File ("/usr/bin/jackd").existsAsFile()) << "jackd is missing: install the Debian package jackd2";
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("partivox-e2e-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        home.createDirectory();
        const auto problem = server.start();
        ASSERT_TRUE (problem.isEmpty()) << problem.toStdString();
    }

    void TearDown() override
    {
        for (auto pid : { appPid, secondPid })
            if (pid > 0)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        probe.reset();
        server.stop();
        home.deleteRecursively();
    }

    juce::File dataFolder() const { return home.getChildFile (".config/Partivox"); }
    /** Where builds before this one kept their files. */
    juce::File earlierDataFolder() const { return home.getChildFile (".config/Application Support/Orvella/Partivox"); }

    void startApp() { appPid = launchApp ("app"); }

    /** Starts the program with its standard output in <name>.out and its standard error in
        <name>.err in the home folder. Without the file override the program, though run as
        root, meets the files' permission bits as their owner would. */
    pid_t launchApp (const juce::String& name, bool withoutFileOverride = false)
    {
        const auto out = home.getChildFile (name + ".out").getFullPathName();
        const auto err = home.getChildFile (name + ".err").getFullPathName();
        const auto pid = fork();
        if (pid == 0)
        {
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            unsetenv ("XDG_CONFIG_HOME");
            if (freopen (out.toRawUTF8(), "w", stdout) == nullptr || freopen (err.toRawUTF8(), "w", stderr) == nullptr)
                _exit (126);
            if (withoutFileOverride)
                for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
                    if (prctl (PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
                        _exit (125);
            execl (appPath.toRawUTF8(), appPath.toRawUTF8(), (char*) nullptr);
            _exit (127);
        }
        EXPECT_GT (pid, 0);
        return pid;
    }

    /** What the program wrote to standard error so far. */
    juce::String appErrors (const juce::String& name = "app") const { return home.getChildFile (name + ".err").loadFileAsString(); }

    /** Waits (bounded) until the program's standard error holds the text. */
    bool waitForError (const juce::String& text, int timeoutMs, const juce::String& name = "app") const
    {
        for (int waited = 0; waited < timeoutMs; waited += 50)
        {
            if (appErrors (name).contains (text))
                return true;
            juce::Thread::sleep (50);
        }
        return appErrors (name).contains (text);
    }

    /** Ends the program by a signal and returns its exit code (-1 when it did not end). */
    int stopApp (int signal = SIGTERM) { return stopProgram (appPid, signal); }

    /** Ends a program this test started; the pid becomes -1 once it has ended. */
    static int stopProgram (pid_t& pid, int signal = SIGTERM)
    {
        kill (pid, signal);
        for (int i = 0; i < 200; ++i)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            juce::Thread::sleep (50);
        }
        return -1;
    }

    juce::String appOutput() const { return home.getChildFile ("app.out").loadFileAsString(); }

    /** Connects to the program's remote server and takes the three greeting messages. */
    std::vector<juce::ValueTree> connectRemote()
    {
        for (int i = 0; i < 200 && ! remote.isConnected(); ++i)
            if (! remote.connect ("127.0.0.1", RemoteIds::defaultPort, 500))
                juce::Thread::sleep (100);
        std::vector<juce::ValueTree> greeting;
        for (int i = 0; i < 3; ++i)
            greeting.push_back (remote.receive (5000));
        return greeting;
    }

    /** Waits for the first message of the given type, returning those that came before it too. */
    juce::ValueTree receiveType (const juce::Identifier& type, int timeoutMs = 5000, std::vector<juce::ValueTree>* before = nullptr)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            const auto tree = remote.receive (200);
            if (! tree.isValid())
                continue;
            if (tree.hasType (type))
                return tree;
            if (before != nullptr)
                before->push_back (tree);
        }
        return {};
    }

    /** Starts the program, takes the remote's greeting, listens on the given ports (as
        startProbe) and loads slot 0, waiting for the set-up that the load sends. */
    void startWithSlotZero (const std::vector<std::vector<int>>& portsPerInput)
    {
        startApp();
        ASSERT_EQ (connectRemote().size(), 3u);
        ASSERT_NO_FATAL_FAILURE (startProbe (portsPerInput));
        ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (0)));
        ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid());
    }

    /** A JACK client of the test: output 0 feeds the loopback, input i hears the given ports. */
    void startProbe (const std::vector<std::vector<int>>& portsPerInput)
    {
        probe = std::make_unique<JackTestClient> ("probe");
        ASSERT_TRUE (probe->isOpen());
        probe->addOutput ("out");
        for (size_t i = 0; i < portsPerInput.size(); ++i)
            probe->addInput ("in" + juce::String ((int) i));
        ASSERT_TRUE (probe->activate());

        // The program's ports appear once it has made them.
        for (int i = 0; i < 200 && probe->getPorts ("Partivox:Partivox Port 32", JACK_DEFAULT_MIDI_TYPE, 0).isEmpty(); ++i)
            juce::Thread::sleep (50);
        ASSERT_TRUE (probe->connect (probe->fullName ("out"), "Partivox:Partivox Loopback"));
        for (size_t i = 0; i < portsPerInput.size(); ++i)
            for (auto port : portsPerInput[i])
                ASSERT_TRUE (probe->connect ("Partivox:Partivox Port " + juce::String (port).paddedLeft ('0', 2),
                                             probe->fullName ("in" + juce::String ((int) i))));
        ASSERT_TRUE (probe->waitUntilConnected());
    }

    /** Writes a preset: `voices` voices, voice v on row v (port v + 1), default range; into
        the home folder unless another is given. */
    juce::File writePreset (const juce::String& name, int voices, juce::File folder = {})
    {
        MatrixModel m;
        m.clear();
        m.setNumActiveVoices (voices);
        for (int v = 0; v < voices; ++v)
            m.setCell (v, v, true, false);
        const auto file = (folder == juce::File() ? home : folder).getChildFile (name + ".xml");
        file.create();
        file.replaceWithText (PresetDocument::toXmlText (PresetDocument::saveStateToTree (m, name)));
        return file;
    }

    /** A settings file with loopback on and the given presets on the given slots (the
        file lists every slot, as the program writes it); in the data folder unless another
        is given. */
    void writeGlobalSave (const std::vector<std::pair<int, juce::File>>& slots, juce::File folder = {})
    {
        juce::String qlp;
        for (int i = 0; i < 100; ++i)
        {
            juce::String path;
            for (auto& [slot, file] : slots)
                if (slot == i)
                    path = file.getFullPathName();
            qlp << " QLP_" << i << "=\"" << path << "\"";
        }
        if (folder == juce::File())
            folder = dataFolder();
        folder.createDirectory();
        folder.getChildFile ("GlobalSave.xml")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalSaveTree><LoopBackState State=\"1\"/>"
                              "<PolySettings WaitTime=\"25\" MemoryResetTime=\"1000\"/>"
                              "<ZoomSettings Zoom=\"0.03\" WindowSizeX=\"0.6\" WindowSizeY=\"0.6\"/>"
                              "<QuickLoadPresets"
                              + qlp + "/></GlobalSaveTree>");
    }

    juce::String appPath;
    juce::File home;
    JackTestServer server;
    pid_t appPid = -1;
    // A second copy of the program, for the tests that start two.
    pid_t secondPid = -1;
    RemoteClient remote;
    std::unique_ptr<JackTestClient> probe;
};
} // namespace

TEST_F (WholeProgram, FirstStartInstallsPresetsPlacesThemAndSavesOnQuit)
{
    startApp();
    const auto greeting = connectRemote();
    ASSERT_EQ (greeting.size(), 3u);
    ASSERT_TRUE (greeting[0].hasType (RemoteIds::performSyncTree));
    EXPECT_TRUE (greeting[1].hasType (RemoteIds::powerTree));
    EXPECT_TRUE (greeting[2].hasType (RemoteIds::bypassTree));

    std::vector<int> assigned;
    for (int i = 0; i < greeting[0].getNumChildren(); ++i)
        if (greeting[0].getChild (i)[RemoteIds::name].toString().isNotEmpty())
            assigned.push_back (i);
    EXPECT_EQ (assigned, (std::vector<int> { 0, 4, 5, 6, 8, 9, 12 }));

    EXPECT_EQ (dataFolder().getChildFile ("Presets/Factory Presets").findChildFiles (juce::File::findFiles, true, "*.xml").size(), 8);
    const auto settingsFile = dataFolder().getChildFile ("GlobalSave.xml");
    ASSERT_TRUE (settingsFile.existsAsFile());
    settingsFile.deleteFile();

    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
    EXPECT_TRUE (settingsFile.existsAsFile()) << "quitting writes the settings again";
    EXPECT_TRUE (appOutput().contains ("Shutting down 1\nShutting down 2\nShutting down 3\n"));
}

TEST_F (WholeProgram, RemoteLoadsAPresetAChordIsDividedAndAControllerChangeWaitsForTheKeys)
{
    const auto three = writePreset ("Three", 3);
    const auto mono = writePreset ("Mono", 1);
    writeGlobalSave ({ { 3, three }, { 7, mono } });
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({ { 1 }, { 2 }, { 3 } });

    // Slot 3 through the remote: selection, then the set-up.
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (3)));
    const auto selection = receiveType (RemoteIds::performSelectionTreeHost);
    ASSERT_TRUE (selection.isValid());
    EXPECT_EQ ((int) selection[RemoteIds::selectedIndex], 3);
    const auto matrixTree = receiveType (RemoteIds::partiMatrixTree);
    ASSERT_TRUE (matrixTree.isValid());
    EXPECT_EQ ((int) matrixTree[RemoteIds::numVoices], 3);

    // A chord: the highest note on voice 0 (port 1), the lowest on voice 2 (port 3),
    // all after the analysis time.
    const auto sentAt = juce::Time::getMillisecondCounterHiRes();
    for (int note : { 60, 64, 67 })
        ASSERT_TRUE (probe->send (0, noteOn (note)));
    const int expected[] = { 67, 64, 60 };
    for (int i = 0; i < 3; ++i)
    {
        const auto heard = withoutSilencing (probe->waitForReceived (i, 1, 3000));
        ASSERT_EQ (heard.size(), 1u) << "port " << (i + 1);
        EXPECT_EQ (heard[0].bytes, noteOn (expected[i]));
    }
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - sentAt, 20.0) << "notes wait for the analysis time";

    // Controller 31 asks for slot 7 while keys are held: it waits.
    ASSERT_TRUE (probe->send (0, controller (31, 7)));
    const auto waiting = receiveType (RemoteIds::performSelectionTreeHost);
    ASSERT_TRUE (waiting.isValid());
    EXPECT_EQ ((int) waiting[RemoteIds::selectedIndex], 3);
    EXPECT_EQ ((int) waiting[RemoteIds::waitingIndex], 7);

    // Releasing the keys loads it.
    for (int note : { 60, 64, 67 })
        ASSERT_TRUE (probe->send (0, noteOff (note)));
    const auto loaded = receiveType (RemoteIds::performSelectionTreeHost);
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ ((int) loaded[RemoteIds::selectedIndex], 7);
    EXPECT_EQ ((int) loaded[RemoteIds::waitingIndex], -1);
}

TEST_F (WholeProgram, PowerOffSilencesEverythingAndPowerOnLetsNotesThrough)
{
    const auto mono = writePreset ("Mono", 1);
    writeGlobalSave ({ { 0, mono } });
    ASSERT_NO_FATAL_FAILURE (startWithSlotZero ({ { 1 } }));

    ASSERT_TRUE (probe->send (0, noteOn (62)));
    ASSERT_EQ (withoutSilencing (probe->waitForReceived (0, 1, 3000)).size(), 1u);

    ASSERT_TRUE (remote.send (RemoteTrees::buildPowerRequest (false)));
    const auto power = receiveType (RemoteIds::powerTree);
    ASSERT_TRUE (power.isValid());
    EXPECT_FALSE ((bool) power[RemoteIds::state]);
    const auto silenced = probe->waitForReceived (0, 2, 3000);
    EXPECT_TRUE (std::any_of (silenced.begin(), silenced.end(), [] (auto& e) { return e.bytes == std::vector<juce::uint8> { 0x80, 62, 127 }; }));
    EXPECT_TRUE (std::any_of (silenced.begin(), silenced.end(), [] (auto& e) { return isAllNotesOff (e.bytes); }));

    ASSERT_TRUE (probe->send (0, noteOn (65)));
    EXPECT_TRUE (probe->waitForReceived (0, 1, 500).empty()) << "nothing leaves while power is off";

    ASSERT_TRUE (remote.send (RemoteTrees::buildPowerRequest (true)));
    ASSERT_TRUE (receiveType (RemoteIds::powerTree).isValid());
    ASSERT_TRUE (probe->send (0, noteOff (65)));
    ASSERT_TRUE (probe->send (0, noteOn (67)));
    const auto flowing = withoutSilencing (probe->waitForReceived (0, 1, 3000));
    ASSERT_EQ (flowing.size(), 1u);
    EXPECT_EQ (flowing[0].bytes, noteOn (67));
}

TEST_F (WholeProgram, BypassSendsEverythingUnchangedToAll32Ports)
{
    writeGlobalSave ({});
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    std::vector<int> all (32);
    std::iota (all.begin(), all.end(), 1);
    startProbe ({ all });

    ASSERT_TRUE (remote.send (RemoteTrees::buildBypassRequest (true)));
    const auto bypass = receiveType (RemoteIds::bypassTree);
    ASSERT_TRUE (bypass.isValid());
    EXPECT_TRUE ((bool) bypass[RemoteIds::state]);
    probe->waitForReceived (0, 32, 2000); // the all-notes-off that switching sends

    ASSERT_TRUE (probe->send (0, noteOn (60, 5, 99)));
    const auto heard = withoutSilencing (probe->waitForReceived (0, 32, 3000));
    ASSERT_EQ (heard.size(), 32u);
    for (auto& e : heard)
        EXPECT_EQ (e.bytes, noteOn (60, 5, 99));
}

TEST_F (WholeProgram, InterruptEndsLikeAConfirmedQuit)
{
    writeGlobalSave ({});
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    const auto settingsFile = dataFolder().getChildFile ("GlobalSave.xml");
    settingsFile.deleteFile();
    remote.close();
    EXPECT_EQ (stopApp (SIGINT), 0);
    EXPECT_TRUE (settingsFile.existsAsFile());
    EXPECT_TRUE (appOutput().contains ("Shutting down 3"));
}

TEST_F (WholeProgram, AnEarlierBuildsFolderMovesAtStartWithItsSlotsAndSettings)
{
    const auto presets = earlierDataFolder().getChildFile ("Presets");
    const auto mono = writePreset ("Mono", 1, presets);
    writeGlobalSave ({ { 2, mono } }, earlierDataFolder());
    startApp();
    const auto greeting = connectRemote();
    ASSERT_EQ (greeting.size(), 3u);

    EXPECT_FALSE (earlierDataFolder().exists());
    EXPECT_FALSE (home.getChildFile (".config/Application Support").exists());
    const auto moved = dataFolder().getChildFile ("Presets/Mono.xml");
    EXPECT_TRUE (moved.existsAsFile());
    EXPECT_EQ (greeting[0].getChild (2)[RemoteIds::name].toString(), juce::String ("Mono")) << "the slot found its preset in the new place";
    EXPECT_EQ (dataFolder().getChildFile ("Presets/Factory Presets").findChildFiles (juce::File::findFiles, true, "*.xml").size(), 8);

    // The slot loads, and the loopback input the settings switched on still plays.
    startProbe ({ { 1 } });
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (2)));
    const auto matrixTree = receiveType (RemoteIds::partiMatrixTree);
    ASSERT_TRUE (matrixTree.isValid());
    EXPECT_EQ ((int) matrixTree[RemoteIds::numVoices], 1);
    ASSERT_TRUE (probe->send (0, noteOn (64)));
    const auto heard = withoutSilencing (probe->waitForReceived (0, 1, 3000));
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (heard[0].bytes, noteOn (64));

    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
    const auto saved = dataFolder().getChildFile ("GlobalSave.xml").loadFileAsString();
    EXPECT_TRUE (saved.contains ("QLP_2=\"" + moved.getFullPathName() + "\"")) << saved;
    EXPECT_FALSE (earlierDataFolder().exists()) << "quitting writes nothing to the earlier place";
}

namespace
{
/** Where the program lays out its bands in the window it shows on this screen, at the zoom
    of the prepared settings, with the given page on. */
MainLayout layoutOf (const WindowDriver& window, bool performPage = false)
{
    const auto screen = WindowDriver::screen();
    const auto size = window.size();
    MainLayout::Inputs in;
    in.width = size.getWidth();
    in.height = size.getHeight();
    in.displayWidth = screen.getWidth();
    in.displayHeight = screen.getHeight();
    in.zoom = (float) SettingsModel::zoomFactorFor (SettingsModel::sliderValueForZoomFactor (0.03));
    in.orchestrateOn = ! performPage;
    in.performOn = performPage;
    in.whiteKeyCount = KeyboardRange::whiteKeyCount;
    in.matrixGridWidth = MatrixGeometry::gridWidth (in.zoom, screen.getHeight());
    return MainLayout::compute (in);
}
} // namespace

TEST_F (WholeProgram, TheWindowIsWorkedLikeAPersonDoes)
{
    const auto mono = writePreset ("Mono", 1);
    writeGlobalSave ({ { 0, mono } });
    ASSERT_NO_FATAL_FAILURE (startWithSlotZero ({ { 1 }, { 2 } }));
    // A load sends the set-up more than once; take everything it sent.
    while (remote.receive (500).isValid())
    {
    }

    WindowDriver window;
    ASSERT_TRUE (window.find (appPid)) << "the program shows no window";
    const auto screen = WindowDriver::screen();
    const auto size = window.size();
    ASSERT_FALSE (screen.isEmpty());
    ASSERT_FALSE (size.isEmpty());

    // Where the program puts its bands and switches in this window on this screen.
    const auto layout = layoutOf (window);
    const auto bar = MenuBar::layoutFor ((float) layout.menuBar.getWidth(), (float) layout.menuBar.getHeight());
    const auto centreOf = [] (juce::Rectangle<float> r) { return r.getCentre().toInt(); };
    const juce::Point<int> presetBandLeft { 4, layout.presetBand.getCentreY() };
    const juce::Point<int> menuBarCorner { 2, 2 };

    const auto before = window.picture();
    ASSERT_TRUE (before.isValid()) << "import (imagemagick) could not take a picture";
    EXPECT_EQ (before.getPixelAt (presetBandLeft.x, presetBandLeft.y), Palette::bar) << "the preset band on the first page";
    if (const auto* dir = std::getenv ("PARTIVOX_SCREENSHOT_DIR"); dir != nullptr && *dir != 0)
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("real-window.png"));
        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (before, out);
        }
    }

    // A digit sets the number of voices; the remote hears the new set-up.
    window.key ("3");
    auto matrixTree = receiveType (RemoteIds::partiMatrixTree);
    ASSERT_TRUE (matrixTree.isValid()) << "the digit reached no one";
    EXPECT_EQ ((int) matrixTree[RemoteIds::numVoices], 3);
    window.key ("1");
    matrixTree = receiveType (RemoteIds::partiMatrixTree);
    ASSERT_TRUE (matrixTree.isValid());
    EXPECT_EQ ((int) matrixTree[RemoteIds::numVoices], 1);

    // B: bypass, which copies a note unchanged to every port, here port 2 that no row uses.
    window.key ("b");
    auto bypass = receiveType (RemoteIds::bypassTree);
    ASSERT_TRUE (bypass.isValid());
    EXPECT_TRUE ((bool) bypass[RemoteIds::state]);
    probe->waitForReceived (1, 1, 1000); // what switching sends to silence the ports
    ASSERT_TRUE (probe->send (0, noteOn (60, 5, 99)));
    const auto copied = withoutSilencing (probe->waitForReceived (1, 1, 3000));
    ASSERT_EQ (copied.size(), 1u);
    EXPECT_EQ (copied[0].bytes, noteOn (60, 5, 99));
    ASSERT_TRUE (probe->send (0, noteOff (60)));

    // A click on the bypass overlay switches it off.
    window.click (layout.bypassOverlay.getCentre());
    bypass = receiveType (RemoteIds::bypassTree);
    ASSERT_TRUE (bypass.isValid());
    EXPECT_FALSE ((bool) bypass[RemoteIds::state]);

    // Escape switches power off; the off overlay dims everything, the menu bar too; a click
    // anywhere switches it on again.
    window.key ("Escape");
    auto power = receiveType (RemoteIds::powerTree);
    ASSERT_TRUE (power.isValid());
    EXPECT_FALSE ((bool) power[RemoteIds::state]);
    // A busy machine may take a while to show it; the click waits for the overlay to be seen.
    const auto dimmed = [&] {
        return window.picture().getPixelAt (menuBarCorner.x, menuBarCorner.y).getBrightness()
               < before.getPixelAt (menuBarCorner.x, menuBarCorner.y).getBrightness();
    };
    bool seenDimmed = false;
    for (int i = 0; i < 30 && ! (seenDimmed = dimmed()); ++i)
        juce::Thread::sleep (100);
    EXPECT_TRUE (seenDimmed) << "the off overlay dims the menu bar";
    window.click (centreOf (bar.settings));
    power = receiveType (RemoteIds::powerTree);
    ASSERT_TRUE (power.isValid());
    EXPECT_TRUE ((bool) power[RemoteIds::state]);

    // "Perform" takes the preset band away; Tab brings the first page back; "Orchestrate" keeps it.
    const auto presetBandColour = [&] {
        juce::Thread::sleep (200);
        return window.picture().getPixelAt (presetBandLeft.x, presetBandLeft.y);
    };
    window.click (centreOf (bar.perform));
    EXPECT_EQ (presetBandColour(), Palette::background) << "the perform page has no preset band";
    window.key ("Tab");
    EXPECT_EQ (presetBandColour(), Palette::bar) << "Tab went back to the matrix page";
    window.click (centreOf (bar.orchestrate));
    EXPECT_EQ (presetBandColour(), Palette::bar);

    // The window's size is kept for the next start.
    window.resize (1000, 700);
    juce::Thread::sleep (300);
    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
    const auto saved = juce::XmlDocument::parse (dataFolder().getChildFile ("GlobalSave.xml"));
    ASSERT_NE (saved, nullptr);
    const auto* zoom = saved->getChildByName ("ZoomSettings");
    ASSERT_NE (zoom, nullptr);
    EXPECT_NEAR (zoom->getDoubleAttribute ("WindowSizeX"), 1000.0 / screen.getWidth(), 0.002);
    EXPECT_NEAR (zoom->getDoubleAttribute ("WindowSizeY"), 700.0 / screen.getHeight(), 0.002);
}

// ---------------------------------------------------------------------------------------
// The perform page in the real window.

#include "perform/PerformGeometry.h"
#include "perform/QuickLoadSlots.h"

namespace
{
/** A preset of `voices` voices whose voice v plays on row firstRow + v (that row's port). */
juce::File writePresetOnRows (const juce::File& folder, const juce::String& name, int voices, int firstRow)
{
    MatrixModel m;
    m.clear();
    m.setNumActiveVoices (voices);
    for (int v = 0; v < voices; ++v)
        m.setCell (firstRow + v, v, true, false);
    const auto file = folder.getChildFile (name + ".xml");
    file.replaceWithText (PresetDocument::toXmlText (PresetDocument::saveStateToTree (m, name)));
    return file;
}
} // namespace

TEST_F (WholeProgram, PerformPageClicksLoadWaitForTheKeysAndASwipeReachesTheRemote)
{
    const auto three = writePreset ("Three", 3);
    const auto high = writePresetOnRows (home, "High", 2, 3);
    writeGlobalSave ({ { 0, three }, { 1, high } });
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({ { 1 }, { 2 }, { 3 }, { 4 }, { 5 } });

    WindowDriver window;
    ASSERT_TRUE (window.find (appPid)) << "the program shows no window";
    const auto screen = WindowDriver::screen();
    const auto size = window.size();
    ASSERT_FALSE (screen.isEmpty());
    ASSERT_FALSE (size.isEmpty());

    // Where the program puts the menu bar and the slots in this window on this screen.
    const auto layout = layoutOf (window, true);
    const auto bar = MenuBar::layoutFor ((float) layout.menuBar.getWidth(), (float) layout.menuBar.getHeight());
    const auto page = PerformGeometry::compute (layout.performPage.getWidth(), layout.performPage.getHeight(), QuickLoadSlots::numPages);
    const auto slotCentre = [&] (int slot) { return page.slotOnPage (slot, 0).getCentre() + layout.performPage.getPosition(); };

    // "Perform", then slot 1: its preset divides a chord over ports 1 to 3.
    window.click (bar.perform.getCentre().toInt());
    juce::Thread::sleep (200);
    window.click (slotCentre (0));
    const auto selection = receiveType (RemoteIds::performSelectionTreeHost);
    ASSERT_TRUE (selection.isValid()) << "a click on slot 1 loaded nothing";
    EXPECT_EQ ((int) selection[RemoteIds::selectedIndex], 0);
    const auto matrixTree = receiveType (RemoteIds::partiMatrixTree);
    ASSERT_TRUE (matrixTree.isValid());
    EXPECT_EQ ((int) matrixTree[RemoteIds::numVoices], 3);

    for (int note : { 60, 64, 67 })
        ASSERT_TRUE (probe->send (0, noteOn (note)));
    const int divided[] = { 67, 64, 60 };
    for (int i = 0; i < 3; ++i)
    {
        const auto heard = withoutSilencing (probe->waitForReceived (i, 1, 3000));
        ASSERT_EQ (heard.size(), 1u) << "port " << (i + 1);
        EXPECT_EQ (heard[0].bytes, noteOn (divided[i]));
    }

    // The chord is held: a click on slot 2 only marks it waiting, and nothing changes.
    window.click (slotCentre (1));
    const auto waiting = receiveType (RemoteIds::performSelectionTreeHost);
    ASSERT_TRUE (waiting.isValid());
    EXPECT_EQ ((int) waiting[RemoteIds::selectedIndex], 0);
    EXPECT_EQ ((int) waiting[RemoteIds::waitingIndex], 1);
    EXPECT_EQ ((int) receiveType (RemoteIds::partiMatrixTree)[RemoteIds::numVoices], 3) << "the set-up stays";
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (probe->waitForReceived (i, 1, i == 0 ? 500 : 50).empty()) << "port " << (i + 1) << " while the keys are held";

    // The keys come up: then the new preset loads, and a chord goes to ports 4 and 5.
    for (int note : { 60, 64, 67 })
        ASSERT_TRUE (probe->send (0, noteOff (note)));
    const auto loaded = receiveType (RemoteIds::performSelectionTreeHost);
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ ((int) loaded[RemoteIds::selectedIndex], 1);
    EXPECT_EQ ((int) loaded[RemoteIds::waitingIndex], -1);
    const auto newMatrix = receiveType (RemoteIds::partiMatrixTree);
    ASSERT_TRUE (newMatrix.isValid());
    EXPECT_EQ ((int) newMatrix[RemoteIds::numVoices], 2);
    juce::Thread::sleep (200);
    for (int i = 0; i < 5; ++i)
        probe->waitForReceived (i, 100, 50); // the note-offs and the silencing of the load

    for (int note : { 60, 67 })
        ASSERT_TRUE (probe->send (0, noteOn (note)));
    const auto top = withoutSilencing (probe->waitForReceived (3, 1, 3000));
    const auto bottom = withoutSilencing (probe->waitForReceived (4, 1, 3000));
    ASSERT_EQ (top.size(), 1u);
    ASSERT_EQ (bottom.size(), 1u);
    EXPECT_EQ (top[0].bytes, noteOn (67));
    EXPECT_EQ (bottom[0].bytes, noteOn (60));
    EXPECT_TRUE (withoutSilencing (probe->waitForReceived (0, 1, 200)).empty()) << "port 1 is no longer played";

    // A swipe to the left over 45 % of the grid turns to page 2, and the remote hears of it.
    const auto from = slotCentre (6);
    window.drag (from, from - juce::Point<int> ((int) (0.45f * (float) page.grid.getWidth()), 0));
    const auto visible = receiveType (RemoteIds::syncVisiblePageTree);
    ASSERT_TRUE (visible.isValid()) << "no SyncVisiblePageTree after the swipe";
    EXPECT_EQ ((int) visible[RemoteIds::visiblePage], 1);
}

// ---------------------------------------------------------------------------------------
// The matrix page driven with the pointer and keys of the X display, as a person would.
namespace
{
/** Runs a command and returns its standard output (empty when it failed to start). */
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return {};
    auto out = process.readAllProcessOutput();
    process.waitForProcessToFinish (5000);
    return out;
}

/** Where the matrix page's controls are in the program's window, worked out as the program
    lays them out, from the window's size and the display's. */
struct MatrixPageGeometry
{
    MatrixPageGeometry (int width, int height, int displayWidth, int displayHeight, float zoom)
    {
        MainLayout::Inputs in;
        in.width = width;
        in.height = height;
        in.displayWidth = displayWidth;
        in.displayHeight = displayHeight;
        in.zoom = zoom;
        in.matrixGridWidth = MatrixGeometry::gridWidth (zoom, displayHeight);
        window = MainLayout::compute (in);

        MatrixLayout::Inputs m;
        m.width = window.matrix.getWidth();
        m.height = window.matrix.getHeight();
        m.displayHeight = displayHeight;
        m.zoom = zoom;
        m.footerHeight = window.matrixFooterHeight;
        m.keyboard = window.keyboard.getHorizontalRange() - window.matrix.getX();
        matrix = MatrixLayout::compute (m);
    }

    juce::Point<int> cell (int row, int voice) const { return matrix.cellBounds (row, voice).getCentre() + window.matrix.getPosition(); }
    int rowHeight (int row) const { return matrix.rowSpan (row).getLength(); }

    juce::Point<int> voiceButton (int k) const
    {
        return { cell (0, k - 1).x, matrix.voiceSelector.getCentreY() + window.matrix.getY() };
    }

    juce::Point<int> portField (int row) const
    {
        const auto span = matrix.rowSpan (row);
        const auto parts = MatrixLayout::layOutPortRow (matrix.portColumn.getWidth(), span.getLength(), matrix.rowHeight);
        return parts.port.getCentre() + juce::Point<int> (matrix.portColumn.getX(), span.getStart()) + window.matrix.getPosition();
    }

    MainLayout window;
    MatrixLayout matrix;
};
} // namespace

TEST_F (WholeProgram, MatrixPageCellsVoicesAndPortsChangeWhatThePortsPlayAndWhatTheRemoteSees)
{
    ASSERT_TRUE (run ({ "xdotool", "version" }).isNotEmpty()) << "xdotool is missing: install the Debian package xdotool";
    const auto base = writePreset ("Base", 1); // voice 0 on row 0, which plays on port 1
    writeGlobalSave ({ { 0, base } });
    ASSERT_NO_FATAL_FAILURE (startWithSlotZero ({ { 1 }, { 2 }, { 3 }, { 5 } }));

    juce::String windowId;
    for (int i = 0; i < 100 && windowId.isEmpty(); ++i)
    {
        windowId = run ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (appPid), "--name", "^Partivox$" }).trim();
        if (windowId.isEmpty())
            juce::Thread::sleep (100);
    }
    ASSERT_TRUE (windowId.isNotEmpty()) << "the main window never showed";
    windowId = juce::StringArray::fromLines (windowId)[0];
    const auto geometry = juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", windowId }));
    const auto display = juce::StringArray::fromTokens (run ({ "xdotool", "getdisplaygeometry" }).trim(), false);
    int width = 0, height = 0;
    for (const auto& line : geometry)
    {
        if (line.startsWith ("WIDTH="))
            width = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        if (line.startsWith ("HEIGHT="))
            height = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
    }
    ASSERT_GT (width, 0);
    ASSERT_EQ (display.size(), 2);
    const MatrixPageGeometry page (width, height, display[0].getIntValue(), display[1].getIntValue(), 0.03f);

    const auto pointer = [&] (juce::StringArray actions) {
        juce::StringArray command { "xdotool" };
        command.addArray (actions);
        run (command);
    };
    const auto moveTo = [&] (juce::Point<int> p) {
        return juce::StringArray { "mousemove", "--window", windowId, juce::String (p.x), juce::String (p.y), "sleep", "0.1" };
    };
    const auto play = [&] (int note) {
        probe->send (0, noteOn (note));
        probe->send (0, noteOff (note));
    };
    // What the remote got before a gesture, so that the next tree is the gesture's.
    const auto drainRemote = [&] {
        while (remote.receive (300).isValid())
        {
        }
    };
    const auto heardOn = [&] (int input, int note) {
        const auto events = withoutSilencing (probe->waitForReceived (input, 1, 2000));
        return ! events.empty() && events[0].bytes == noteOn (note);
    };

    // A click lights row 1's cell of voice 0: the note plays on port 2 as well.
    drainRemote();
    auto actions = moveTo (page.cell (1, 0));
    actions.addArray ({ "click", "1" });
    pointer (actions);
    ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid()) << "the click reaches the remote";
    play (60);
    EXPECT_TRUE (heardOn (0, 60));
    EXPECT_TRUE (heardOn (1, 60));

    // A vertical drag that ends outside the cell (so no click) lights row 2's cell, and the
    // remote hears of it too.
    const auto from = page.cell (2, 0);
    drainRemote();
    actions = moveTo (from);
    actions.addArray ({ "mousedown", "1", "sleep", "0.1" });
    actions.addArray (moveTo (from.translated (0, page.rowHeight (2) / 4)));
    actions.addArray (moveTo (from.translated (0, page.rowHeight (2) * 3 / 4)));
    actions.addArray ({ "mouseup", "1" });
    pointer (actions);
    EXPECT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid()) << "a toggle by dragging reaches the remote";
    play (62);
    EXPECT_TRUE (heardOn (2, 62));
    probe->waitForReceived (0, 1, 300);
    probe->waitForReceived (1, 1, 300);

    // Row 0's port field: a right click opens its list, four down and Return choose port 5.
    actions = moveTo (page.portField (0));
    actions.addArray ({ "click", "3", "sleep", "0.5", "key", "Down", "Down", "Down", "Down", "Return", "sleep", "0.3" });
    pointer (actions);
    play (64);
    EXPECT_TRUE (heardOn (3, 64)) << "row 0 now plays on port 5";
    EXPECT_TRUE (withoutSilencing (probe->waitForReceived (0, 1, 500)).empty()) << "and no longer on port 1";

    // The voice selector: "3" gives three voices, and the remote sees them.
    drainRemote();
    actions = moveTo (page.voiceButton (3));
    actions.addArray ({ "click", "1" });
    pointer (actions);
    const auto voices = receiveType (RemoteIds::partiMatrixTree);
    ASSERT_TRUE (voices.isValid());
    EXPECT_EQ ((int) voices[RemoteIds::numVoices], 3);
}

// ---------------------------------------------------------------------------------------
// The settings page in the real window, driven with xdotool, and the loopback feedback guard.

namespace
{
/** Runs a program and returns what it printed; empty when it could not start. */
juce::String runProgram (const juce::StringArray& args, int timeoutMs = 10000)
{
    juce::ChildProcess process;
    if (! process.start (args))
        return {};
    process.waitForProcessToFinish (timeoutMs);
    return process.readAllProcessOutput();
}

/** The program's window, found by its process id, with what it takes to click into it. */
struct ProgramWindow
{
    juce::String id;
    juce::Rectangle<int> bounds;
    juce::Rectangle<int> display;

    static ProgramWindow find (pid_t pid, const juce::String& name)
    {
        ProgramWindow w;
        for (int i = 0; i < 200 && w.id.isEmpty(); ++i)
        {
            w.id = runProgram ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", juce::String ((int) pid), "--name",
                                 "^" + name + "$" })
                       .trim()
                       .upToFirstOccurrenceOf ("\n", false, false);
            if (w.id.isEmpty())
                juce::Thread::sleep (100);
        }
        if (w.id.isEmpty())
            return w;
        juce::StringPairArray shell;
        for (auto line : juce::StringArray::fromLines (runProgram ({ "xdotool", "getwindowgeometry", "--shell", w.id })))
            shell.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
        w.bounds = { shell["X"].getIntValue(), shell["Y"].getIntValue(), shell["WIDTH"].getIntValue(), shell["HEIGHT"].getIntValue() };
        const auto size = juce::StringArray::fromTokens (runProgram ({ "xdotool", "getdisplaygeometry" }), false);
        w.display = { 0, 0, size[0].getIntValue(), size[1].getIntValue() };
        return w;
    }

    bool isValid() const { return id.isNotEmpty() && ! bounds.isEmpty(); }

    void click (juce::Point<int> at) const
    {
        runProgram ({ "xdotool", "mousemove", "--sync", "--window", id, juce::String (at.x), juce::String (at.y), "click", "1" });
        juce::Thread::sleep (300);
    }

    /** The menu bar's parts, as the window lays them out at the stored zoom. */
    MenuBar::Geometry menuBar (float zoom) const
    {
        MainLayout::Inputs in;
        in.width = bounds.getWidth();
        in.height = bounds.getHeight();
        in.displayWidth = display.getWidth();
        in.displayHeight = display.getHeight();
        in.zoom = zoom;
        const auto bar = MainLayout::compute (in).menuBar;
        auto parts = MenuBar::layoutFor ((float) bar.getWidth(), (float) bar.getHeight());
        for (auto* part : { &parts.power, &parts.bypass, &parts.orchestrate, &parts.perform, &parts.settings, &parts.updateNotice,
                            &parts.statusNotice, &parts.pageStrip })
            *part = part->translated ((float) bar.getX(), (float) bar.getY());
        return parts;
    }

    /** The "Settings" switch of the menu bar. */
    juce::Point<int> settingsSwitch (float zoom) const { return menuBar (zoom).settings.getCentre().toInt(); }

    SettingsPage::Layout settingsPage() const { return SettingsPage::layoutFor ({ 0, 0, bounds.getWidth(), bounds.getHeight() }, 568); }

    juce::Image capture (const juce::File& folder) const
    {
        const auto file = folder.getChildFile ("window.png");
        runProgram ({ "import", "-window", id, file.getFullPathName() });
        return juce::ImageFileFormat::loadFrom (file);
    }
};

/** Pixels of about this colour in an area of a picture. */
int pixelsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            n += std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                             + std::abs (p.getBlue() - colour.getBlue())
                         < 30
                     ? 1
                     : 0;
        }
    return n;
}

/** Pixels of the ticked box's green in an area of a picture. */
int tickPixels (const juce::Image& image, juce::Rectangle<int> area) { return pixelsOf (image, area, Palette::low); }

/** Which notes each port leaves sounding after these events: note-ons add, note-offs (and
    note-ons of velocity 0) remove, all-notes-off empties. */
std::set<int> soundingNotes (const std::vector<JackTestClient::Event>& events)
{
    std::set<int> sounding;
    for (const auto& e : events)
    {
        if (e.bytes.size() < 3)
            continue;
        const auto type = e.bytes[0] & 0xf0;
        if (type == 0x90 && e.bytes[2] > 0)
            sounding.insert (e.bytes[1]);
        else if (type == 0x80 || type == 0x90)
            sounding.erase (e.bytes[1]);
        else if (type == 0xb0 && e.bytes[1] == 0x7b)
            sounding.clear();
    }
    return sounding;
}

void setLoopbackInSettingsFile (const juce::File& file, bool on)
{
    file.replaceWithText (file.loadFileAsString().replace ("State=\"1\"", on ? "State=\"1\"" : "State=\"0\""));
}
} // namespace

TEST_F (WholeProgram, AnotherClientsOutputIsListedTickedInTheWindowAndGoesWhenItCloses)
{
    ASSERT_TRUE (juce::File ("/usr/bin/xdotool").existsAsFile()) << "xdotool is missing: install the Debian package xdotool";
    const auto mono = writePreset ("Mono", 1);
    writeGlobalSave ({ { 0, mono } });
    setLoopbackInSettingsFile (dataFolder().getChildFile ("GlobalSave.xml"), false);
    ASSERT_NO_FATAL_FAILURE (startWithSlotZero ({ { 1 } }));

    // Another program with a MIDI output; its name sorts before any other device.
    auto keys = std::make_unique<JackTestClient> ("Aeolian Keys");
    ASSERT_TRUE (keys->isOpen());
    keys->addOutput ("out");
    ASSERT_TRUE (keys->activate());
    juce::Thread::sleep (2500); // the device list is read once a second

    const auto window = ProgramWindow::find (appPid, "Partivox");
    ASSERT_TRUE (window.isValid()) << "the main window never appeared";
    window.click (window.settingsSwitch (0.03f));
    const auto page = window.settingsPage();
    const auto row = InputList::rowBoundsFor (page.inputList, 0);
    ASSERT_EQ (tickPixels (window.capture (home), page.inputList), 0) << "nothing ticked yet";

    // Its notes play once its row is ticked in the window.
    ASSERT_TRUE (keys->send (0, noteOn (62)));
    EXPECT_TRUE (withoutSilencing (probe->waitForReceived (0, 1, 500)).empty()) << "not ticked: not heard";
    window.click ({ row.getX() + row.getWidth() / 2, row.getCentreY() });
    EXPECT_GT (tickPixels (window.capture (home), row), 10) << "the row shows its tick";
    ASSERT_TRUE (keys->send (0, noteOff (62)));
    ASSERT_TRUE (keys->send (0, noteOn (64)));
    const auto heard = withoutSilencing (probe->waitForReceived (0, 1, 3000));
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (heard[0].bytes, noteOn (64));
    ASSERT_TRUE (keys->send (0, noteOff (64)));
    probe->waitForReceived (0, 1, 1000);

    // The program closes: its row goes. When it comes back its row is there again, unticked.
    keys->close();
    juce::Thread::sleep (2500);
    EXPECT_EQ (tickPixels (window.capture (home), page.inputList), 0) << "the ticked row is gone";
    keys = std::make_unique<JackTestClient> ("Aeolian Keys");
    keys->addOutput ("out");
    ASSERT_TRUE (keys->activate());
    juce::Thread::sleep (2500);
    ASSERT_TRUE (keys->send (0, noteOn (65)));
    EXPECT_TRUE (withoutSilencing (probe->waitForReceived (0, 1, 800)).empty()) << "a device that returns is offered unticked";

    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
}

TEST_F (WholeProgram, TickingLoopbackInTheWindowWarnsPlaysAndIsSaved)
{
    const auto mono = writePreset ("Mono", 1);
    writeGlobalSave ({ { 0, mono } });
    const auto settingsFile = dataFolder().getChildFile ("GlobalSave.xml");
    setLoopbackInSettingsFile (settingsFile, false);
    ASSERT_NO_FATAL_FAILURE (startWithSlotZero ({ { 1 } }));

    ASSERT_TRUE (probe->send (0, noteOn (60)));
    EXPECT_TRUE (withoutSilencing (probe->waitForReceived (0, 1, 500)).empty()) << "loopback is off";
    ASSERT_TRUE (probe->send (0, noteOff (60)));

    const auto window = ProgramWindow::find (appPid, "Partivox");
    ASSERT_TRUE (window.isValid());
    window.click (window.settingsSwitch (0.03f));
    const auto box = window.settingsPage().loopbackRow;
    const auto warningsShown = [this] {
        return runProgram ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", juce::String ((int) appPid), "--name", "^Loopback Warning$" })
            .trim();
    };

    // The right part of the row does nothing; its box and name tick it.
    window.click ({ box.getX() + box.getWidth() / 2, box.getCentreY() });
    EXPECT_TRUE (warningsShown().isEmpty());
    window.click ({ box.getX() + (int) (0.05f * (float) box.getWidth()), box.getCentreY() });

    // The warning opens; Return closes it.
    const auto warning = ProgramWindow::find (appPid, "Loopback Warning");
    ASSERT_TRUE (warning.isValid()) << "ticking warns";
    runProgram ({ "xdotool", "windowfocus", "--sync", warning.id, "key", "Return" });
    juce::Thread::sleep (500);
    EXPECT_TRUE (warningsShown().isEmpty()) << "Return closed the warning";

    ASSERT_TRUE (probe->send (0, noteOn (67)));
    const auto heard = withoutSilencing (probe->waitForReceived (0, 1, 3000));
    ASSERT_EQ (heard.size(), 1u) << "loopback input plays";
    EXPECT_EQ (heard[0].bytes, noteOn (67));

    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("<LoopBackState State=\"1\"/>")) << settingsFile.loadFileAsString();
}

TEST_F (WholeProgram, APortPatchedIntoTheLoopbackIsCutOffWithinASecondAndEverythingIsSilenced)
{
    const auto mono = writePreset ("Mono", 1);
    writeGlobalSave ({ { 0, mono } });
    ASSERT_NO_FATAL_FAILURE (startWithSlotZero ({ { 1 } }));

    // Every port heard on an input of its own.
    std::vector<std::unique_ptr<JackTestClient>> ears;
    for (int c = 0; c < 4; ++c)
    {
        ears.push_back (std::make_unique<JackTestClient> ("ears" + juce::String (c)));
        for (int i = 0; i < 8; ++i)
            ears.back()->addInput ("in" + juce::String (i));
        ASSERT_TRUE (ears.back()->activate());
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE (ears.back()->connect ("Partivox:Partivox Port " + juce::String (c * 8 + i + 1).paddedLeft ('0', 2),
                                               ears.back()->fullName ("in" + juce::String (i))));
        ASSERT_TRUE (ears.back()->waitUntilConnected());
    }

    // A note held, then Port 01 patched back into the loopback input, then the wheel moved.
    ASSERT_TRUE (probe->send (0, noteOn (60)));
    ASSERT_EQ (withoutSilencing (probe->waitForReceived (0, 1, 3000)).size(), 1u);
    ASSERT_TRUE (probe->connect ("Partivox:Partivox Port 01", "Partivox:Partivox Loopback"));
    juce::Thread::sleep (200);
    const auto patchedAt = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (probe->send (0, controller (1, 64)));

    double cutOffAfter = -1.0;
    while (juce::Time::getMillisecondCounterHiRes() - patchedAt < 3000.0 && cutOffAfter < 0.0)
    {
        if (appOutput().contains ("Loopback input switched off"))
            cutOffAfter = juce::Time::getMillisecondCounterHiRes() - patchedAt;
        juce::Thread::sleep (10);
    }
    ASSERT_GE (cutOffAfter, 0.0) << "the feedback went on";
    EXPECT_LT (cutOffAfter, 1000.0);
    RecordProperty ("cutOffAfterMs", juce::roundToInt (cutOffAfter));
    EXPECT_EQ (appOutput().indexOf ("Loopback input switched off"), appOutput().lastIndexOf ("Loopback input switched off"))
        << "said once";

    // After the second silencing nothing goes round any more and no note sounds anywhere.
    juce::Thread::sleep (800);
    std::vector<std::vector<JackTestClient::Event>> perPort (32);
    for (int p = 0; p < 32; ++p)
        perPort[(size_t) p] = ears[(size_t) (p / 8)]->takeReceived (p % 8);
    EXPECT_GT (perPort[0].size(), 3u) << "it did go round";
    for (int p = 0; p < 32; ++p)
        EXPECT_TRUE (soundingNotes (perPort[(size_t) p]).empty()) << "a note sounds on port " << (p + 1);
    juce::Thread::sleep (500);
    EXPECT_LE (ears[0]->takeReceived (0).size(), 2u) << "the circle stopped";

    // The program still answers.
    ASSERT_TRUE (remote.send (RemoteTrees::buildPing()));
    EXPECT_TRUE (receiveType (RemoteIds::pingTree, 2000).isValid());

    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
    EXPECT_TRUE (dataFolder().getChildFile ("GlobalSave.xml").loadFileAsString().contains ("<LoopBackState State=\"0\"/>"));
}

TEST_F (WholeProgram, ADenseHonestStreamIntoTheLoopbackIsNeverCutOff)
{
    const auto mono = writePreset ("Mono", 1);
    writeGlobalSave ({ { 0, mono } });
    ASSERT_NO_FATAL_FAILURE (startWithSlotZero ({ { 1 } }));
    probe->waitForReceived (0, 1000, 300);

    // 3,000 controller messages a second for ten seconds: a ramp of the mod wheel.
    constexpr int total = 30000;
    std::vector<JackTestClient::Event> heard;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < total; ++i)
    {
        while (juce::Time::getMillisecondCounterHiRes() < start + i / 3.0)
            juce::Thread::sleep (1);
        ASSERT_TRUE (probe->send (0, controller (1, i % 128)));
        if (i % 300 == 0)
        {
            auto fresh = probe->takeReceived (0);
            heard.insert (heard.end(), fresh.begin(), fresh.end());
        }
    }
    for (int i = 0; i < 50 && heard.size() < (size_t) total; ++i)
    {
        auto fresh = probe->waitForReceived (0, (size_t) total - heard.size(), 100);
        heard.insert (heard.end(), fresh.begin(), fresh.end());
    }
    ASSERT_EQ (heard.size(), (size_t) total) << "every message came through";
    int outOfOrder = 0;
    for (int i = 0; i < total; ++i)
        outOfOrder += heard[(size_t) i].bytes == controller (1, i % 128) ? 0 : 1;
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_FALSE (appOutput().contains ("Loopback input switched off"));

    // Still on: a note plays.
    ASSERT_TRUE (probe->send (0, noteOn (72)));
    const auto note = withoutSilencing (probe->waitForReceived (0, 1, 3000));
    ASSERT_EQ (note.size(), 1u);
    EXPECT_EQ (note[0].bytes, noteOn (72));
}

// ---------------------------------------------------------------------------------------
// An idle program costs no more than its JACK client must.

namespace
{
/** Each thread of a process: its name and how often it has blocked so far (every block is
    followed by a wake-up). */
std::map<juce::String, std::pair<juce::String, long>> threadBlocks (pid_t pid)
{
    std::map<juce::String, std::pair<juce::String, long>> threads;
    for (const auto& task : juce::File ("/proc/" + juce::String ((int) pid) + "/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto name = task.getChildFile ("comm").loadFileAsString().trim();
        long blocks = -1;
        for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                blocks = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        if (blocks >= 0)
            threads[task.getFileName()] = { name, blocks };
    }
    return threads;
}
} // namespace

TEST_F (WholeProgram, AnIdleProgramWakesNoThreadMoreThanOnceASecondOnEitherPage)
{
    startApp();
    WindowDriver window;
    ASSERT_TRUE (window.find (appPid)) << "the program shows no window";
    ASSERT_FALSE (WindowDriver::screen().isEmpty());
    ASSERT_FALSE (window.size().isEmpty());
    const auto layout = layoutOf (window);
    const auto bar = MenuBar::layoutFor ((float) layout.menuBar.getWidth(), (float) layout.menuBar.getHeight());

    // The device list is polled once a second (nothing tells of a new device); everything
    // else sleeps until something happens. Only the JACK process thread runs every period.
    constexpr int seconds = 10;
    for (const auto page : { "Orchestrate", "Perform" })
    {
        SCOPED_TRACE (page);
        window.click ((juce::String (page) == "Perform" ? bar.perform : bar.orchestrate).getCentre().toInt());
        // After a click the window system's focus is asked after at growing intervals (the
        // framework's own check, backed off to 30 s): a person who has stopped touching the
        // program, not the moment after a click, is what is measured.
        juce::Thread::sleep (12000);
        const auto before = threadBlocks (appPid);
        juce::Thread::sleep (seconds * 1000);
        const auto after = threadBlocks (appPid);
        ASSERT_FALSE (after.empty()) << "the program's threads cannot be read from /proc";

        bool sawJackThread = false;
        for (const auto& [tid, thread] : after)
        {
            const auto& [name, blocks] = thread;
            if (name == "jack process")
            {
                sawJackThread = true;
                continue;
            }
            const auto earlier = before.find (tid);
            const auto woke = blocks - (earlier != before.end() ? earlier->second.second : 0);
            std::printf ("  %s page: thread %s (%s) woke %ld times in %d s\n", page, tid.toRawUTF8(), name.toRawUTF8(), woke, seconds);
            // One second's poll and a wake-up either side of the window.
            EXPECT_LE (woke, seconds + 2) << "thread " << tid << " (" << name << ") woke " << woke << " times in " << seconds << " s";
        }
        EXPECT_TRUE (sawJackThread) << "no thread named \"jack process\": the ports did not start";
    }
}

//==============================================================================
// The browser remote of the running program, in headless Chromium.

namespace
{
class WebRemoteBrowser : public WholeProgram
{
protected:
    static constexpr int webPort = 45455;

    /** The key the program made at its first start, once its page answers. */
    juce::String waitForRemote()
    {
        const auto keyFile = dataFolder().getChildFile ("WebRemoteKey");
        for (int i = 0; i < 200; ++i)
        {
            const auto key = keyFile.loadFileAsString().trim();
            if (key.length() == 32 &&
                httpRequest ("127.0.0.1", webPort, "GET", "/?key=" + key.toStdString(), {}, {}, 1000).status == 303)
                return key;
            juce::Thread::sleep (100);
        }
        return {};
    }

    juce::String addressWithKey (const juce::String& key) const
    {
        return "http://127.0.0.1:" + juce::String (webPort) + "/?key=" + key;
    }

    /** A browser at the remote's page, the whole state shown. */
    std::unique_ptr<BrowserSession> openPage (const juce::String& key, int width = 390, int height = 844)
    {
        auto page = std::make_unique<BrowserSession> (driver, width, height, width < 700);
        EXPECT_TRUE (page->ready()) << page->problem();
        if (!page->ready())
            return nullptr;
        EXPECT_TRUE (page->open (addressWithKey (key))) << driver.lastError;
        EXPECT_TRUE (page->waitFor ("document.body.dataset.live === '1'", 10000)) << "the page never got the state";
        return page;
    }

    static juce::String isSelected (int slot)
    {
        return "document.querySelector('.slot[data-slot=\"" + juce::String (slot) + "\"]').classList.contains('selected')";
    }
    static juce::String isWaiting (int slot)
    {
        return "document.querySelector('.slot[data-slot=\"" + juce::String (slot) + "\"]').classList.contains('waiting')";
    }
    static juce::String slotSelector (int slot) { return ".slot[data-slot=\"" + juce::String (slot) + "\"]"; }

    BrowserDriver driver;
};
} // namespace

TEST_F (WebRemoteBrowser, ATapLoadsThePresetOnThePortsAndTellsTheTablet)
{
    ASSERT_TRUE (driver.ready()) << driver.problem();
    const auto three = writePreset ("Three", 3);
    writeGlobalSave ({{3, three}});
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({{1}, {2}, {3}});
    const auto key = waitForRemote();
    ASSERT_TRUE (key.isNotEmpty()) << "the web remote never answered";

    auto page = openPage (key);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->run ("return location.href;").toString(), "http://127.0.0.1:45455/") << "the key left the address bar";
    EXPECT_EQ (page->text (slotSelector (3) + " .name"), "Three");
    EXPECT_EQ (page->text (slotSelector (3) + " .desc"), "| 3 |");
    EXPECT_FALSE (page->slotClasses (3).contains ("selected"));

    ASSERT_TRUE (page->click (slotSelector (3))) << driver.lastError;
    EXPECT_TRUE (page->waitFor (isSelected (3)));
    EXPECT_TRUE (page->waitFor ("document.getElementById('preset-name').textContent === 'Three'"));

    // The tablet hears the selection and the voices, as for its own request.
    const auto selection = receiveType (RemoteIds::performSelectionTreeHost);
    ASSERT_TRUE (selection.isValid());
    EXPECT_EQ ((int) selection[RemoteIds::selectedIndex], 3);
    const auto matrixTree = receiveType (RemoteIds::partiMatrixTree);
    ASSERT_TRUE (matrixTree.isValid());
    EXPECT_EQ ((int) matrixTree[RemoteIds::numVoices], 3);

    // The preset's division on the output ports: highest note on port 1, lowest on port 3.
    for (int note : {60, 64, 67})
        ASSERT_TRUE (probe->send (0, noteOn (note)));
    const int expected[] = {67, 64, 60};
    for (int i = 0; i < 3; ++i)
    {
        const auto heard = withoutSilencing (probe->waitForReceived (i, 1, 3000));
        ASSERT_EQ (heard.size(), 1u) << "port " << (i + 1);
        EXPECT_EQ (heard[0].bytes, noteOn (expected[i]));
    }
}

TEST_F (WebRemoteBrowser, TwoPagesFollowTheTabletAndEachOther)
{
    ASSERT_TRUE (driver.ready()) << driver.problem();
    writeGlobalSave ({{3, writePreset ("Three", 3)}, {7, writePreset ("Mono", 1)}, {25, writePreset ("Far", 2)}});
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    const auto key = waitForRemote();
    ASSERT_TRUE (key.isNotEmpty());
    auto phone = openPage (key);
    auto tablet = openPage (key, 1024, 768);
    ASSERT_TRUE (phone != nullptr && tablet != nullptr);

    // A slot asked for by the tablet app shows in both pages.
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (7)));
    EXPECT_TRUE (phone->waitFor (isSelected (7)));
    EXPECT_TRUE (tablet->waitFor (isSelected (7)));

    // A tap in one page shows in the other, and the tablet app hears it.
    ASSERT_TRUE (phone->click (slotSelector (3)));
    EXPECT_TRUE (tablet->waitFor (isSelected (3) + " && !" + isSelected (7)));
    auto selection = receiveType (RemoteIds::performSelectionTreeHost);
    while (selection.isValid() && (int) selection[RemoteIds::selectedIndex] != 3)
        selection = receiveType (RemoteIds::performSelectionTreeHost);
    ASSERT_TRUE (selection.isValid());

    // Power off from the large page: the small one shows it, and so does the tablet app.
    ASSERT_TRUE (tablet->click ("#power"));
    EXPECT_TRUE (phone->waitFor ("document.getElementById('power').getAttribute('aria-pressed') === 'false'"));
    const auto power = receiveType (RemoteIds::powerTree);
    ASSERT_TRUE (power.isValid());
    EXPECT_FALSE ((bool) power[RemoteIds::state]);

    // A page turned in one is turned in both, and the tablet app hears that too.
    ASSERT_TRUE (phone->click (".page[data-page=\"1\"]"));
    EXPECT_TRUE (tablet->waitFor ("document.querySelector('.page[data-page=\"1\"]').getAttribute('aria-current') === 'true'"));
    EXPECT_EQ (tablet->text (slotSelector (25) + " .name"), "Far");
    const auto visible = receiveType (RemoteIds::syncVisiblePageTree);
    ASSERT_TRUE (visible.isValid());
    EXPECT_EQ ((int) visible[RemoteIds::visiblePage], 1);

    // The same through the tablet protocol: back to the first page.
    ASSERT_TRUE (remote.send (RemoteTrees::buildVisiblePageRequest (0)));
    EXPECT_TRUE (phone->waitFor ("document.querySelector('.slot[data-slot=\"3\"]') !== null"));
}

TEST_F (WebRemoteBrowser, ATapWhileANoteIsHeldWaitsInBothPagesAndLoadsOnRelease)
{
    ASSERT_TRUE (driver.ready()) << driver.problem();
    writeGlobalSave ({{3, writePreset ("Mono", 1)}, {7, writePreset ("Three", 3)}});
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({{1}});
    const auto key = waitForRemote();
    ASSERT_TRUE (key.isNotEmpty());
    auto a = openPage (key);
    auto b = openPage (key);
    ASSERT_TRUE (a != nullptr && b != nullptr);

    ASSERT_TRUE (a->click (slotSelector (3)));
    EXPECT_TRUE (b->waitFor (isSelected (3)));

    // A key held through the loopback; a tap on slot 7 waits.
    ASSERT_TRUE (probe->send (0, noteOn (60)));
    ASSERT_EQ (withoutSilencing (probe->waitForReceived (0, 1, 3000)).size(), 1u) << "the note is held";
    ASSERT_TRUE (b->click (slotSelector (7)));
    for (auto* page : {a.get(), b.get()})
    {
        EXPECT_TRUE (page->waitFor (isWaiting (7)));
        EXPECT_TRUE (page->slotClasses (3).contains ("selected")) << "slot 3 stays loaded while the key is held";
    }
    juce::Thread::sleep (300);
    EXPECT_FALSE (a->slotClasses (7).contains ("selected"));

    // The key comes up: slot 7 loads, in both.
    ASSERT_TRUE (probe->send (0, noteOff (60)));
    for (auto* page : {a.get(), b.get()})
    {
        EXPECT_TRUE (page->waitFor (isSelected (7) + " && !" + isWaiting (7)));
        EXPECT_TRUE (page->waitFor ("document.getElementById('preset-name').textContent === 'Three'"));
    }
    juce::ValueTree loaded;
    do
        loaded = receiveType (RemoteIds::performSelectionTreeHost);
    while (loaded.isValid() && (int) loaded[RemoteIds::selectedIndex] != 7);
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ ((int) loaded[RemoteIds::waitingIndex], -1);
}

TEST_F (WebRemoteBrowser, WithoutTheKeyNothingIsServedAndSwitchedOffNothingListens)
{
    ASSERT_TRUE (driver.ready()) << driver.problem();
    writeGlobalSave ({{3, writePreset ("Three", 3)}});
    startApp();
    const auto key = waitForRemote();
    ASSERT_TRUE (key.isNotEmpty());

    BrowserSession stranger (driver);
    ASSERT_TRUE (stranger.ready()) << stranger.problem();
    auto wrong = key.substring (0, 31) + (key.endsWithChar ('0') ? "1" : "0");
    for (const auto& address :
         {juce::String ("http://127.0.0.1:45455/"), addressWithKey (wrong), juce::String ("http://127.0.0.1:45455/remote.js"),
          juce::String ("http://127.0.0.1:45455/events")})
    {
        SCOPED_TRACE (address);
        ASSERT_TRUE (stranger.open (address));
        const auto body = stranger.run ("return document.body ? document.body.innerText : '';").toString();
        EXPECT_TRUE (body.contains ("needs its key")) << body;
        EXPECT_TRUE (stranger.run ("return document.getElementById('grid') === null;").equals (true));
    }
    EXPECT_FALSE (stranger.run ("return document.body.innerText;").toString().contains ("Three"));
    EXPECT_EQ (httpRequest ("127.0.0.1", webPort, "GET", "/events").status, 403);

    // Switched off in the settings: after a restart nothing listens, the tablet still works.
    EXPECT_EQ (stopApp (SIGTERM), 0);
    auto settings = dataFolder().getChildFile ("GlobalSave.xml").loadFileAsString();
    ASSERT_TRUE (settings.contains ("<WebRemote State=\"1\"")) << settings;
    dataFolder()
        .getChildFile ("GlobalSave.xml")
        .replaceWithText (settings.replace ("<WebRemote State=\"1\"", "<WebRemote State=\"0\""));
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    EXPECT_EQ (httpRequest ("127.0.0.1", webPort, "GET", "/?key=" + key.toStdString(), {}, {}, 1000).status, 0);
    EXPECT_EQ (dataFolder().getChildFile ("WebRemoteKey").loadFileAsString().trim(), key) << "the key stays";
}

TEST_F (WebRemoteBrowser, PagesFitAPhoneAndATabletWithSelectedAndWaitingSlots)
{
    ASSERT_TRUE (driver.ready()) << driver.problem();
    // Presets with instruments, as a musician's would have.
    auto presetWithInstruments = [this] (const juce::String& name, int voices, const juce::StringArray& instruments)
    {
        MatrixModel m;
        m.clear();
        m.setNumActiveVoices (voices);
        for (int v = 0; v < voices; ++v)
        {
            m.setCell (v, v, true, false);
            m.setInstrumentName (v, instruments[v % instruments.size()]);
        }
        const auto file = home.getChildFile (name + ".xml");
        file.replaceWithText (PresetDocument::toXmlText (PresetDocument::saveStateToTree (m, name)));
        return file;
    };
    const juce::StringArray orchestra{"Flute",  "Violins I",     "Violins II", "Violas",
                                      "Cellos", "Double Basses", "Horn in F",  "Trombone"};
    std::vector<std::pair<int, juce::File>> slots;
    const char* names[] = {"Solo Flute",  "Strings 3", "Brass and Tuba", "Choir SATB",  "Winds 5",
                           "Piano LH-RH", "Harp",      "Full 8 voices",  "Low Strings", "Horns 4"};
    const int voices[] = {1, 3, 4, 4, 5, 2, 1, 8, 3, 4};
    const int places[] = {0, 1, 2, 4, 5, 6, 8, 9, 12, 17};
    for (int i = 0; i < 10; ++i)
        slots.push_back ({places[i], presetWithInstruments (names[i], voices[i], orchestra)});
    writeGlobalSave (slots);
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({{1}});
    const auto key = waitForRemote();
    ASSERT_TRUE (key.isNotEmpty());

    auto phone = openPage (key, 390, 844);
    auto tablet = openPage (key, 1024, 768);
    ASSERT_TRUE (phone != nullptr && tablet != nullptr);

    // Slot 1 selected, slot 5 waiting behind a held key.
    ASSERT_TRUE (phone->click (slotSelector (0)));
    EXPECT_TRUE (tablet->waitFor (isSelected (0)));
    ASSERT_TRUE (probe->send (0, noteOn (62)));
    ASSERT_EQ (withoutSilencing (probe->waitForReceived (0, 1, 3000)).size(), 1u);
    ASSERT_TRUE (tablet->click (slotSelector (4)));
    EXPECT_TRUE (phone->waitFor (isWaiting (4)));

    for (auto& [page, name] : {std::pair{phone.get(), "web-remote-phone.png"}, std::pair{tablet.get(), "web-remote-tablet.png"}})
    {
        SCOPED_TRACE (name);
        // Everything on one screen: no sideways scrolling, all twenty slots and the page
        // buttons inside the viewport, texts inside their slots.
        EXPECT_TRUE (page->run ("return document.documentElement.scrollWidth <= innerWidth && "
                                "document.documentElement.scrollHeight <= innerHeight;")
                         .equals (true));
        EXPECT_TRUE (page->run ("return [...document.querySelectorAll('.slot, .page, .switch')].every(e => { const r = "
                                "e.getBoundingClientRect();"
                                " return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight && "
                                "r.height >= 40; });")
                         .equals (true));
        EXPECT_TRUE (page->run ("return [...document.querySelectorAll('.slot .name')].every(e => e.getBoundingClientRect().right "
                                "<= e.parentElement.getBoundingClientRect().right);")
                         .equals (true));
        const auto image = page->screenshot();
        ASSERT_TRUE (image.isValid());
        saveScreenshotIfAsked (image, name);
    }
    ASSERT_TRUE (probe->send (0, noteOff (62)));
}

//==============================================================================
// Hostile clients against the running program's browser remote: after each, the program
// serves a page at once, holds what it held before (descriptors, threads, memory within
// 10 MiB), and its notes kept their time while the attack went on.

namespace
{
class WebRemoteHostile : public WebRemoteBrowser
{
protected:
    void SetUp() override
    {
        WebRemoteBrowser::SetUp();
        writeGlobalSave ({{0, writePreset ("Mono", 1)}});
        startApp();
        ASSERT_EQ (connectRemote().size(), 3u);
        startProbe ({{1}});
        key = waitForRemote();
        ASSERT_TRUE (key.isNotEmpty()) << "the web remote never answered";
        ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (0)));
        ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid());

        // One ordinary visit first, so that whatever is made once and kept is made.
        ASSERT_TRUE (servesAPage());
        // What the load told the tablet is taken, so that anything later is news.
        while (remote.receive (300).isValid())
        {
        }
        juce::Thread::sleep (300);
        start = counts();
        baselineLatencies = noteLatenciesMs (40);
    }

    struct Counts
    {
        int descriptors = 0, threads = 0;
        long residentBytes = 0;
    };

    Counts counts() const
    {
        const auto proc = juce::File ("/proc/" + juce::String (appPid));
        Counts c;
        c.descriptors =
            proc.getChildFile ("fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles);
        c.threads = proc.getChildFile ("task").getNumberOfChildFiles (juce::File::findDirectories);
        const auto statm = juce::StringArray::fromTokens (proc.getChildFile ("statm").loadFileAsString(), false);
        c.residentBytes = statm[1].getLargeIntValue() * ::sysconf (_SC_PAGESIZE);
        return c;
    }

    /** The page with the key and its state over a stream, answered quickly. */
    bool servesAPage()
    {
        const auto cookie = std::map<std::string, std::string>{{"Cookie", "partivox_remote_key=" + key.toStdString()}};
        if (httpRequest ("127.0.0.1", webPort, "GET", "/", cookie, {}, 3000).status != 200)
            return false;
        EventStream stream ("127.0.0.1", webPort, cookie);
        if (stream.status (3000) != 200)
            return false;
        return stream.next ("preset", 3000).has_value();
    }

    /** Plays notes through the loopback one after another and returns how long each took
        from the probe's output to the program's port 1, in milliseconds (-1: it never came). */
    /** Plays count short notes, each a different key from the one before it (the first is
        the first-th of a run of 40 keys), and times each. */
    std::vector<double> noteLatenciesMs (int count, int first = 0)
    {
        std::vector<double> result;
        for (int i = first; i < first + count; ++i)
        {
            const auto note = (juce::uint8) (40 + i % 40);
            const std::vector<juce::uint8> on{0x90, note, 100};
            probe->takeReceived (0);
            probe->takeSent();
            probe->send (0, on);
            std::optional<juce::uint32> sentAt, arrivedAt;
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1000;
            while (!(sentAt && arrivedAt) && juce::Time::getMillisecondCounterHiRes() < deadline)
            {
                for (const auto& e : probe->waitForReceived (0, 1, 5))
                    if (e.bytes == on && !arrivedAt)
                        arrivedAt = e.frame;
                for (const auto& e : probe->takeSent())
                    if (e.bytes == on)
                        sentAt = e.frame;
            }
            probe->send (0, {0x80, note, 0});
            result.push_back (sentAt && arrivedAt ? (double) (juce::int32) (*arrivedAt - *sentAt) * 1000.0 / 48000.0 : -1.0);
            juce::Thread::sleep (10);
        }
        return result;
    }

    static double worst (const std::vector<double>& v) { return v.empty() ? -1.0 : *std::max_element (v.begin(), v.end()); }

    /** The time that all but the slowest 5 % of the notes kept: one late wake-up of a busy
        machine (other builds, other tests) does not count, a program held up would. */
    static double p95 (std::vector<double> v)
    {
        if (v.empty())
            return -1.0;
        std::sort (v.begin(), v.end());
        return v[(size_t) std::ceil (0.95 * (double) v.size()) - 1];
    }

    /** Runs the attack on threads of its own while notes are played and timed. */
    void underAttack (const std::function<void (const std::atomic<bool>& stop)>& attack, int notes = 60)
    {
        std::atomic<bool> stop{false}, done{false};
        std::thread attacker (
            [&]
            {
                attack (stop);
                done = true;
            });
        attackLatencies = noteLatenciesMs (notes);
        servedDuringAttack = servesAPage();
        // Notes are timed for as long as the attack lasts, not only while it starts.
        while (!done)
            attackLatencies.push_back (noteLatenciesMs (1, (int) attackLatencies.size())[0]);
        stop = true;
        attacker.join();
    }

    void expectRecovered()
    {
        EXPECT_TRUE (servedDuringAttack) << "a page with the key was refused during the attack";
        EXPECT_TRUE (servesAPage()) << "no page after the attack";

        Counts now;
        for (int i = 0; i < 150; ++i)
        {
            now = counts();
            if (now.descriptors == start.descriptors && now.threads == start.threads)
                break;
            juce::Thread::sleep (100);
        }
        EXPECT_EQ (now.descriptors, start.descriptors) << "descriptors";
        EXPECT_EQ (now.threads, start.threads) << "threads";
        const auto grown = now.residentBytes - start.residentBytes;
        EXPECT_LT (grown, 10L << 20) << "resident memory grew by " << grown << " bytes";

        // Every note came, in about the time it took before (a wide margin: a loaded
        // machine shifts both; a server that held the program up would not fit).
        EXPECT_EQ (std::count (attackLatencies.begin(), attackLatencies.end(), -1.0), 0) << "notes lost during the attack";
        EXPECT_EQ (std::count (baselineLatencies.begin(), baselineLatencies.end(), -1.0), 0);
        const auto before = p95 (baselineLatencies), during = p95 (attackLatencies);
        std::printf ("  note latency (95th percentile, worst): %.2f, %.2f ms before; %.2f, %.2f ms during (%d notes); "
                     "memory %+ld bytes\n",
                     before, worst (baselineLatencies), during, worst (attackLatencies), (int) attackLatencies.size(), grown);
        EXPECT_LE (during, std::max (3.0 * before, before + 10.0));
    }

    /** Connects to the remote; nullptr when it could not. */
    static std::unique_ptr<juce::StreamingSocket> connectRaw()
    {
        auto socket = std::make_unique<juce::StreamingSocket>();
        return socket->connect ("127.0.0.1", webPort, 3000) ? std::move (socket) : nullptr;
    }

    static void sendRaw (juce::StreamingSocket& socket, const std::string& bytes)
    {
        ::send (socket.getRawSocketHandle(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    static bool closedByServerWithin (juce::StreamingSocket& socket, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        char buffer[4096];
        while (juce::Time::getMillisecondCounterHiRes() < deadline)
            if (socket.waitUntilReady (true, 50) == 1 &&
                ::recv (socket.getRawSocketHandle(), buffer, sizeof (buffer), MSG_DONTWAIT) <= 0)
                return true;
        return false;
    }

    juce::String key;
    Counts start;
    std::vector<double> baselineLatencies, attackLatencies;
    bool servedDuringAttack = false;
};
} // namespace

TEST_F (WebRemoteHostile, AThousandOversizedRequestLinesAndHeaders)
{
    std::atomic<int> notClosed{0}, answered{0};
    underAttack (
        [&] (const std::atomic<bool>& stop)
        {
            const auto longLine = "GET /" + std::string (64 * 1024, 'a') + " HTTP/1.1\r\n";
            const auto longHeader = "GET / HTTP/1.1\r\nHost: x\r\nCookie: partivox_remote_key=" + key.toStdString() +
                                    "\r\nX-Pad: " + std::string (64 * 1024, 'b') + "\r\n";
            std::string manyHeaders = "GET / HTTP/1.1\r\n";
            for (int i = 0; i < 4000; ++i)
                manyHeaders += "X-H" + std::to_string (i) + ": v\r\n";
            const std::string* requests[] = {&longLine, &longHeader, &manyHeaders};

            for (int round = 0; round < 50 && !stop; ++round)
            {
                std::vector<std::unique_ptr<juce::StreamingSocket>> batch;
                for (int i = 0; i < 20; ++i)
                    if (auto s = connectRaw())
                    {
                        sendRaw (*s, *requests[(round * 20 + i) % 3]);
                        batch.push_back (std::move (s));
                    }
                for (auto& s : batch)
                {
                    char reply[8];
                    if (s->waitUntilReady (true, 3000) == 1 &&
                        ::recv (s->getRawSocketHandle(), reply, sizeof (reply), MSG_DONTWAIT) > 0)
                        ++answered;
                    if (!closedByServerWithin (*s, 3000))
                        ++notClosed;
                }
            }
        });
    EXPECT_EQ (answered.load(), 0) << "an oversized request got an answer";
    EXPECT_EQ (notClosed.load(), 0);
    expectRecovered();
}

TEST_F (WebRemoteHostile, AClientThatSendsOneByteASecond)
{
    bool closed = false;
    double heldFor = 0;
    underAttack (
        [&] (const std::atomic<bool>& stop)
        {
            auto slow = connectRaw();
            if (slow == nullptr)
                return;
            const std::string request =
                "GET /?key=" + key.toStdString() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string (100, 's');
            const auto startedAt = juce::Time::getMillisecondCounterHiRes();
            for (size_t i = 0; i < request.size() && !stop; ++i)
            {
                sendRaw (*slow, request.substr (i, 1));
                if (closedByServerWithin (*slow, 1000))
                {
                    closed = true;
                    break;
                }
            }
            heldFor = juce::Time::getMillisecondCounterHiRes() - startedAt;
        });
    EXPECT_TRUE (closed) << "the slow client was never closed";
    EXPECT_LT (heldFor, 15000.0) << "a request gets ten seconds to arrive whole";
    expectRecovered();
}

TEST_F (WebRemoteHostile, TwoHundredConnectionsAtOnce)
{
    std::atomic<int> connected{0};
    std::vector<std::unique_ptr<juce::StreamingSocket>> held;
    underAttack (
        [&] (const std::atomic<bool>&)
        {
            for (int i = 0; i < 200; ++i)
                if (auto s = connectRaw())
                {
                    // Half of them start a request and never finish it.
                    if (i % 2 == 0)
                        sendRaw (*s, "GET / HTTP/1.1\r\n");
                    held.push_back (std::move (s));
                    ++connected;
                }
        });
    EXPECT_EQ (connected.load(), 200);
    EXPECT_TRUE (servesAPage()) << "served while 200 connections are held";
    held.clear();
    expectRecovered();
}

TEST_F (WebRemoteHostile, BadKeysAndBadJson)
{
    std::atomic<int> notRefused{0}, notRejected{0};
    underAttack (
        [&] (const std::atomic<bool>& stop)
        {
            juce::Random random (20240612);
            const auto keyText = key.toStdString();
            for (int i = 0; i < 500 && !stop; ++i)
            {
                // A key that is almost right, or not a key at all, in the address or a cookie.
                auto guess = keyText;
                guess[(size_t) random.nextInt ((int) guess.size())] = "0123456789abcdefXYZ%"[random.nextInt (20)];
                if (i % 5 == 0)
                    guess = std::string ((size_t) random.nextInt (200), 'k');
                if (guess == keyText)
                    continue;
                const auto answer =
                    i % 2 == 0 ? httpRequest ("127.0.0.1", webPort, "GET", "/?key=" + guess, {}, {}, 3000)
                               : httpRequest ("127.0.0.1", webPort, "POST", "/action",
                                              {{"Cookie", "partivox_remote_key=" + guess}, {"Content-Type", "application/json"}},
                                              R"({"action":"power","on":false})", 3000);
                if (answer.status != 403)
                    ++notRefused;
            }

            const std::map<std::string, std::string> cookie{{"Cookie", "partivox_remote_key=" + keyText},
                                                            {"Content-Type", "application/json"}};
            const std::string shapes[] = {"{",
                                          "[",
                                          "{\"action\":",
                                          "{\"action\":\"load\",\"slot\":100}",
                                          "{\"action\":\"power\",\"on\":\"off\"}",
                                          "{\"action\":\"page\",\"page\":-1}",
                                          "[[[[[[[[[[[[[[[[[[[[",
                                          "{\"a\":{\"b\":{\"c\":{\"d\":1}}}}"};
            for (int i = 0; i < 500 && !stop; ++i)
            {
                std::string body;
                if (i % 3 == 0)
                {
                    // Random bytes, and names no request ever uses.
                    for (int k = random.nextInt (900); k > 0; --k)
                        body += (char) random.nextInt (256);
                }
                else if (i % 3 == 1)
                {
                    body = "{";
                    for (int k = 0; k < 30; ++k)
                        body += "\"n" + std::to_string (random.nextInt()) + "\":" + std::to_string (k) + ",";
                    body += "\"action\":\"load\",\"slot\":" + std::to_string (100 + random.nextInt (1000)) + "}";
                }
                else
                    body = shapes[(size_t) random.nextInt (8)];
                const auto answer = httpRequest ("127.0.0.1", webPort, "POST", "/action", cookie, body, 3000);
                if (answer.status != 400)
                    ++notRejected;
            }
        });
    EXPECT_EQ (notRefused.load(), 0);
    EXPECT_EQ (notRejected.load(), 0);

    // Nothing of it reached the program: power is on, and the tablet heard no change.
    std::vector<juce::ValueTree> heard;
    EXPECT_FALSE (receiveType (RemoteIds::powerTree, 500, &heard).isValid());
    EXPECT_TRUE (heard.empty()) << heard.size() << " messages";
    expectRecovered();
}

// What happens on a real machine: the JACK server restarts, a second copy runs, a file
// cannot be written, a note-off never comes.

namespace
{
/** The program's ports as another JACK client lists them, sorted; without the ports it
    makes to listen to other programs' outputs unless asked. */
juce::StringArray programPorts (const juce::String& clientName, bool withInputs = false)
{
    JackTestClient observer ("pvobserver");
    if (! observer.isOpen())
        return {};
    juce::StringArray ports;
    for (const auto& port : observer.getPorts ("^" + clientName + ":", JACK_DEFAULT_MIDI_TYPE, 0))
        if (withInputs || ! port.contains (" Input "))
            ports.add (port);
    ports.sort (false);
    return ports;
}

juce::StringArray expectedProgramPorts()
{
    juce::StringArray names { "Partivox:Partivox Loopback" };
    for (int p = 1; p <= 32; ++p)
        names.add ("Partivox:Partivox Port " + juce::String (p).paddedLeft ('0', 2));
    names.sort (false);
    return names;
}

/** Timer descriptors of a process that fire again and again (a poll, a retry). */
int periodicTimers (pid_t pid)
{
    int count = 0;
    const juce::File fds ("/proc/" + juce::String ((int) pid) + "/fd");
    for (const auto& entry : juce::RangedDirectoryIterator (fds, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto fd = entry.getFile().getFileName();
        char target[256] = {};
        if (readlink (entry.getFile().getFullPathName().toRawUTF8(), target, sizeof (target) - 1) <= 0
            || juce::String (target) != "anon_inode:[timerfd]")
            continue;
        const auto info = juce::File ("/proc/" + juce::String ((int) pid) + "/fdinfo/" + fd).loadFileAsString();
        const auto interval = info.fromFirstOccurrenceOf ("it_interval:", false, false).upToFirstOccurrenceOf ("\n", false, false);
        if (interval.isNotEmpty() && interval.removeCharacters (" ") != "(0,0)")
            ++count;
    }
    return count;
}

/** Context switches of every thread of a process so far: each one is a wake-up. */
juce::int64 contextSwitches (pid_t pid)
{
    juce::int64 total = 0;
    const juce::File tasks ("/proc/" + juce::String ((int) pid) + "/task");
    for (const auto& entry : juce::RangedDirectoryIterator (tasks, false, "*", juce::File::findDirectories))
        for (const auto& line : juce::StringArray::fromLines (entry.getFile().getChildFile ("status").loadFileAsString()))
            if (line.contains ("ctxt_switches:"))
                total += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return total;
}

/** Wake-ups per second of an idle program over a few seconds. */
double idleWakeupsPerSecond (pid_t pid, int seconds = 4)
{
    const auto before = contextSwitches (pid);
    juce::Thread::sleep (seconds * 1000);
    return (double) (contextSwitches (pid) - before) / seconds;
}
} // namespace

TEST_F (WholeProgram, AServerThatRestartsGetsEveryPortAndTickedInputBackAndTheChordIsDividedAsBefore)
{
    const auto three = writePreset ("Three", 3);
    writeGlobalSave ({ { 3, three } });
    // Another program's keyboard, ticked as an input.
    const auto settingsFile = dataFolder().getChildFile ("GlobalSave.xml");
    settingsFile.replaceWithText (settingsFile.loadFileAsString().replace (
        "<LoopBackState", "<MidiInputSelector_ActiveInputs Input_0=\"pvkeys:out\"/><LoopBackState"));
    const auto startKeys = [] {
        auto client = std::make_unique<JackTestClient> ("pvkeys");
        client->addOutput ("out");
        client->activate();
        return client;
    };
    auto keys = startKeys();
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({ { 1 }, { 2 }, { 3 } });
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (3)));
    ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid());
    const auto playKey = [&keys, this] {
        ASSERT_TRUE (keys->waitUntilConnected (4000)) << "the ticked keyboard is connected";
        EXPECT_TRUE (keys->send (0, noteOn (72)));
        // One voice plays it, whichever the allocator picks.
        std::vector<JackTestClient::Event> heard;
        for (int waited = 0; waited < 3000 && heard.empty(); waited += 100)
            for (int i = 0; i < 3; ++i)
                for (auto& e : withoutSilencing (probe->waitForReceived (i, 1, 33)))
                    heard.push_back (e);
        ASSERT_EQ (heard.size(), 1u);
        EXPECT_EQ (heard[0].bytes, noteOn (72));
        EXPECT_TRUE (keys->send (0, noteOff (72)));
        // Past the allocator's memory, so the next chord is divided afresh.
        juce::Thread::sleep (1200);
        for (int i = 0; i < 3; ++i)
            probe->takeReceived (i);
    };
    playKey();

    const auto playChord = [this] {
        for (int note : { 60, 64, 67 })
            EXPECT_TRUE (probe->send (0, noteOn (note)));
        const int expected[] = { 67, 64, 60 };
        for (int i = 0; i < 3; ++i)
        {
            const auto heard = withoutSilencing (probe->waitForReceived (i, 1, 3000));
            ASSERT_EQ (heard.size(), 1u) << "port " << (i + 1);
            EXPECT_EQ (heard[0].bytes, noteOn (expected[i])) << "port " << (i + 1);
        }
        for (int note : { 60, 64, 67 })
            EXPECT_TRUE (probe->send (0, noteOff (note)));
        for (int i = 0; i < 3; ++i)
            probe->waitForReceived (i, 1, 1000);
    };
    playChord();
    ASSERT_EQ (programPorts ("Partivox"), expectedProgramPorts());

    const auto window = ProgramWindow::find (appPid, "Partivox");
    ASSERT_TRUE (window.isValid()) << "the main window never appeared";
    const auto notice = window.menuBar (0.03f).statusNotice.toNearestInt();
    EXPECT_EQ (pixelsOf (window.capture (home), notice, Palette::warning), 0) << "no notice while the server runs";

    // Measured once what the preset load set going has settled.
    const auto wakeupsWithServer = idleWakeupsPerSecond (appPid);
    const auto timersWithServer = periodicTimers (appPid);

    // The server dies, and the other programs with it; the program says so once, shows it,
    // and keeps serving the remote.
    server.crash();
    probe.reset();
    keys.reset();
    ASSERT_TRUE (waitForError ("the JACK server has gone", 5000)) << appErrors().toStdString();
    juce::Thread::sleep (300);
    EXPECT_GT (pixelsOf (window.capture (home), notice, Palette::warning), notice.getWidth() * notice.getHeight() / 4)
        << "the notice shows while there is no server";
    EXPECT_EQ (periodicTimers (appPid), timersWithServer + 1) << "one look a second while there is none";
    ASSERT_TRUE (remote.send (RemoteTrees::buildPowerRequest (false)));
    ASSERT_TRUE (receiveType (RemoteIds::powerTree).isValid()) << "the remote is answered without a server";
    ASSERT_TRUE (remote.send (RemoteTrees::buildPowerRequest (true)));
    ASSERT_TRUE (receiveType (RemoteIds::powerTree).isValid());

    // A server under the same name: every port is back with its exact name.
    const auto problem = server.restart();
    ASSERT_TRUE (problem.isEmpty()) << problem.toStdString();
    const auto restartedAt = juce::Time::getMillisecondCounter();
    juce::StringArray ports;
    while (ports != expectedProgramPorts() && juce::Time::getMillisecondCounter() - restartedAt < 2000)
    {
        juce::Thread::sleep (50);
        ports = programPorts ("Partivox");
    }
    EXPECT_EQ (ports, expectedProgramPorts()) << "within 2 s of the server starting";
    ASSERT_TRUE (waitForError ("the JACK server runs again", 3000)) << appErrors().toStdString();
    const auto said = appErrors();
    EXPECT_EQ (said.indexOf ("has gone"), said.lastIndexOf ("has gone")) << "said once";

    startProbe ({ { 1 }, { 2 }, { 3 } });
    playChord();
    // The keyboard's program starts again too: its tick was kept, so it plays again, through
    // one listening port of the program's.
    keys = startKeys();
    playKey();
    EXPECT_EQ (programPorts ("Partivox", true).size(), expectedProgramPorts().size() + 1);

    juce::Thread::sleep (300);
    EXPECT_EQ (pixelsOf (window.capture (home), notice, Palette::warning), 0) << "the notice goes with the server back";
    const auto wakeupsAfter = idleWakeupsPerSecond (appPid);
    EXPECT_EQ (periodicTimers (appPid), timersWithServer) << "no look for a server while there is one";
    EXPECT_LE (wakeupsAfter, wakeupsWithServer * 1.5 + 5.0)
        << "idle wake-ups per second: " << wakeupsWithServer << " before the restart, " << wakeupsAfter << " after";

    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
}

TEST_F (WholeProgram, ASecondCopySaysItsRemoteIsUnavailableAndTakesOverWhenTheFirstQuits)
{
    writeGlobalSave ({});
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);

    secondPid = launchApp ("second");
    ASSERT_TRUE (waitForError ("remote's port " + juce::String (RemoteIds::defaultPort) + " is in use", 15000, "second"))
        << appErrors ("second").toStdString();
    EXPECT_FALSE (appErrors ("app").contains ("in use")) << "the first copy serves";

    // The first copy quits; within a few seconds the client reaches the second.
    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
    const auto quitAt = juce::Time::getMillisecondCounter();
    bool reached = false;
    while (! reached && juce::Time::getMillisecondCounter() - quitAt < 8000)
        if (! (reached = remote.connect ("127.0.0.1", RemoteIds::defaultPort, 500)))
            juce::Thread::sleep (200);
    ASSERT_TRUE (reached) << appErrors ("second").toStdString();
    const auto greeting = remote.receive (5000);
    EXPECT_TRUE (greeting.hasType (RemoteIds::performSyncTree));
    EXPECT_TRUE (appErrors ("second").contains ("listens on port " + juce::String (RemoteIds::defaultPort) + " now"));
    const auto said = appErrors ("second");
    EXPECT_EQ (said.indexOf ("in use"), said.lastIndexOf ("in use")) << "said once";

    remote.close();
    EXPECT_EQ (stopProgram (secondPid, SIGTERM), 0);
}

TEST_F (WholeProgram, SettingsThatCannotBeWrittenAreNamedOnStandardErrorAndLeftAsTheyWere)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        const char* reason;
    };
    const Case cases[] = {
        { "a read-only settings folder",
          [this] {
              writeGlobalSave ({});
              dataFolder().setReadOnly (true, false);
          },
          "Permission denied" },
        { "a folder where the settings file belongs",
          [this] {
              dataFolder().getChildFile ("GlobalSave.xml").createDirectory();
              dataFolder().getChildFile ("GlobalSave.xml/inside.txt").replaceWithText ("mine");
          },
          "a folder of that name is in the way" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dataFolder().deleteRecursively();
        dataFolder().createDirectory();
        c.prepare();
        const auto settingsFile = dataFolder().getChildFile ("GlobalSave.xml");
        juce::MemoryBlock before;
        settingsFile.loadFileAsData (before);

        appPid = launchApp ("app", true);
        ASSERT_EQ (connectRemote().size(), 3u);
        remote.close();
        EXPECT_EQ (stopApp (SIGTERM), 0) << "a quit is still a quit";

        const auto errors = appErrors();
        EXPECT_TRUE (errors.contains ("the settings were not saved: cannot write " + settingsFile.getFullPathName() + ": " + c.reason))
            << errors;
        juce::MemoryBlock after;
        settingsFile.loadFileAsData (after);
        EXPECT_EQ (after, before) << "the file on disk stays as it was";
        EXPECT_EQ (settingsFile.isDirectory(), juce::String (c.what).contains ("folder where"));
        dataFolder().setReadOnly (false, false);
    }
}

TEST_F (WholeProgram, ADamagedSettingsFileIsPutAsideAndSaidSoAtStart)
{
    dataFolder().createDirectory();
    const juce::String damaged = "<GlobalSaveTree><QuickLoadPresets QLP_0=\"/my/precious.xml\"";
    dataFolder().getChildFile ("GlobalSave.xml").replaceWithText (damaged);
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    const auto copy = dataFolder().getChildFile ("GlobalSave.unreadable.xml");
    EXPECT_TRUE (appErrors().contains ("It is kept as " + copy.getFullPathName())) << appErrors();
    EXPECT_EQ (copy.loadFileAsString(), damaged);
    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
}

TEST_F (WholeProgram, ANoteOffThatNeverComesNoLongerBlocksTheSlotsAfterPowerOffAndOn)
{
    const auto mono = writePreset ("Mono", 1);
    const auto three = writePreset ("Three", 3);
    writeGlobalSave ({ { 0, mono }, { 1, three }, { 2, mono } });
    ASSERT_NO_FATAL_FAILURE (startWithSlotZero ({ { 1 } }));

    // A note-on whose note-off is lost: a slot request waits.
    ASSERT_TRUE (probe->send (0, noteOn (62)));
    ASSERT_EQ (withoutSilencing (probe->waitForReceived (0, 1, 3000)).size(), 1u);
    while (remote.receive (300).isValid()) // what the first load still sent
    {
    }
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (1)));
    const auto waiting = receiveType (RemoteIds::performSelectionTreeHost);
    ASSERT_TRUE (waiting.isValid());
    EXPECT_EQ ((int) waiting[RemoteIds::selectedIndex], 0);
    EXPECT_EQ ((int) waiting[RemoteIds::waitingIndex], 1);

    // Power off and on.
    for (const bool on : { false, true })
    {
        ASSERT_TRUE (remote.send (RemoteTrees::buildPowerRequest (on)));
        ASSERT_TRUE (receiveType (RemoteIds::powerTree).isValid());
    }

    // The next request loads at once.
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (2)));
    juce::ValueTree selection;
    for (int i = 0; i < 5 && (! selection.isValid() || (int) selection[RemoteIds::selectedIndex] != 2); ++i)
        selection = receiveType (RemoteIds::performSelectionTreeHost, 2000);
    ASSERT_TRUE (selection.isValid());
    EXPECT_EQ ((int) selection[RemoteIds::selectedIndex], 2);
    EXPECT_EQ ((int) selection[RemoteIds::waitingIndex], -1);

    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
}

TEST_F (WholeProgram, TheSetUpThatWasLeftIsThereAgainAfterARestart)
{
    ASSERT_TRUE (run ({ "xdotool", "version" }).isNotEmpty()) << "xdotool is missing: install the Debian package xdotool";
    // A first run: the factory presets are placed on their slots.
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (4)));
    const auto selection = receiveType (RemoteIds::performSelectionTreeHost);
    ASSERT_TRUE (selection.isValid());
    ASSERT_EQ ((int) selection[RemoteIds::selectedIndex], 4);
    ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid());

    // A cell changed in the window.
    const auto window = ProgramWindow::find (appPid, "Partivox");
    ASSERT_TRUE (window.isValid()) << "the main window never appeared";
    // A first run's zoom: a fixed height over the display's.
    const MatrixPageGeometry page (window.bounds.getWidth(), window.bounds.getHeight(), window.display.getWidth(),
                                   window.display.getHeight(), 35.559998f / (float) window.display.getHeight());
    while (remote.receive (300).isValid())
    {
    }
    window.click (page.cell (1, 0));
    ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid()) << "the click changed the matrix";

    // Kept within a moment, before any quit: a crash would not lose it.
    const auto setupFile = dataFolder().getChildFile ("CurrentSetup.xml");
    for (int i = 0; i < 40 && ! setupFile.existsAsFile(); ++i)
        juce::Thread::sleep (100);
    ASSERT_TRUE (setupFile.existsAsFile());
    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);

    const auto readSetup = [&setupFile] {
        auto xml = juce::parseXML (setupFile);
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    };
    const auto left = readSetup();
    ASSERT_TRUE (left.isValid());
    EXPECT_EQ ((int) left["SelectedSlot"], 4);
    ASSERT_EQ (left.getNumChildren(), 1);
    const auto factory = juce::parseXML (juce::File (left["PresetPath"].toString()));
    ASSERT_NE (factory, nullptr) << left["PresetPath"].toString();
    MatrixModel asLoaded, asLeft;
    asLoaded.clear();
    asLeft.clear();
    PresetDocument::loadStateFromTree (juce::ValueTree::fromXml (*factory), asLoaded, nullptr);
    PresetDocument::loadStateFromTree (left.getChild (0), asLeft, nullptr);
    EXPECT_NE (asLeft.getCell (1, 0), asLoaded.getCell (1, 0)) << "the clicked cell is changed in it";

    // Started again: the same set-up and slot, as the program writes them again at quit.
    setupFile.moveFileTo (home.getChildFile ("left.xml"));
    home.getChildFile ("left.xml").copyFileTo (setupFile);
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
    const auto again = readSetup();
    ASSERT_TRUE (again.isValid());
    EXPECT_EQ ((int) again["SelectedSlot"], 4) << "the same slot selected";
    EXPECT_EQ (again["PresetPath"].toString(), left["PresetPath"].toString());
    ASSERT_EQ (again.getNumChildren(), 1);
    EXPECT_TRUE (again.getChild (0).isEquivalentTo (left.getChild (0)))
        << "left:\n" << left.getChild (0).toXmlString() << "\nagain:\n" << again.getChild (0).toXmlString();

    // A damaged file starts with the empty set-up, as without one.
    setupFile.replaceWithText ("<CurrentSetup SelectedSlot=\"4\"><SaveTree");
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    remote.close();
    EXPECT_EQ (stopApp (SIGTERM), 0);
    EXPECT_EQ ((int) readSetup()["SelectedSlot"], -1);
}
