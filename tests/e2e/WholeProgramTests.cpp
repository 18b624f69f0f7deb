// The built program, really started (under the test's X display, in the test's network
// namespace that holds only loopback), on a private JACK server, with a prepared home
// folder; driven through its loopback port and the remote protocol, heard through a JACK
// client of the test's own on its output ports.
#include "app/MainLayout.h"
#include "matrix/MatrixModel.h"
#include "ports/JackTestClient.h"
#include "ports/JackTestServer.h"
#include "presets/GlobalSaveIds.h"
#include "presets/PresetDocument.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteIds.h"
#include "remote/RemoteTrees.h"
#include "settings/InputList.h"
#include "settings/MenuBar.h"
#include "settings/SettingsPage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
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
        if (appPid > 0)
        {
            kill (appPid, SIGKILL);
            waitpid (appPid, nullptr, 0);
        }
        probe.reset();
        server.stop();
        home.deleteRecursively();
    }

    juce::File dataFolder() const { return home.getChildFile (".config/Partivox"); }
    /** Where builds before this one kept their files. */
    juce::File earlierDataFolder() const { return home.getChildFile (".config/Application Support/Orvella/Partivox"); }

    void startApp()
    {
        const auto out = home.getChildFile ("app.out").getFullPathName();
        appPid = fork();
        if (appPid == 0)
        {
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            unsetenv ("XDG_CONFIG_HOME");
            if (freopen (out.toRawUTF8(), "w", stdout) == nullptr)
                _exit (126);
            execl (appPath.toRawUTF8(), appPath.toRawUTF8(), (char*) nullptr);
            _exit (127);
        }
        ASSERT_GT (appPid, 0);
    }

    /** Ends the program by a signal and returns its exit code (-1 when it did not end). */
    int stopApp (int signal = SIGTERM)
    {
        kill (appPid, signal);
        for (int i = 0; i < 200; ++i)
        {
            int status = 0;
            if (waitpid (appPid, &status, WNOHANG) == appPid)
            {
                appPid = -1;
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
    EXPECT_TRUE (appOutput().contains ("Shutting down 1Shutting down 2Shutting down 3"));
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
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({ { 1 } });
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (0)));
    ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid());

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

    /** The "Settings" switch of the menu bar, as the window lays it out at the stored zoom. */
    juce::Point<int> settingsSwitch (float zoom) const
    {
        MainLayout::Inputs in;
        in.width = bounds.getWidth();
        in.height = bounds.getHeight();
        in.displayWidth = display.getWidth();
        in.displayHeight = display.getHeight();
        in.zoom = zoom;
        const auto bar = MainLayout::compute (in).menuBar;
        return MenuBar::layoutFor ((float) bar.getWidth(), (float) bar.getHeight()).settings.getCentre().toInt();
    }

    SettingsPage::Layout settingsPage() const { return SettingsPage::layoutFor ({ 0, 0, bounds.getWidth(), bounds.getHeight() }, 568); }

    juce::Image capture (const juce::File& folder) const
    {
        const auto file = folder.getChildFile ("window.png");
        runProgram ({ "import", "-window", id, file.getFullPathName() });
        return juce::ImageFileFormat::loadFrom (file);
    }
};

/** Pixels of the ticked box's green in an area of a picture. */
int tickPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            n += std::abs (p.getRed() - 0x26) + std::abs (p.getGreen() - 0x9c) + std::abs (p.getBlue() - 0x6e) < 30 ? 1 : 0;
        }
    return n;
}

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
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({ { 1 } });
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (0)));
    ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid());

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
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({ { 1 } });
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (0)));
    ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid());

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
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({ { 1 } });
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (0)));
    ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid());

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
    startApp();
    ASSERT_EQ (connectRemote().size(), 3u);
    startProbe ({ { 1 } });
    ASSERT_TRUE (remote.send (RemoteTrees::buildPresetRequest (0)));
    ASSERT_TRUE (receiveType (RemoteIds::partiMatrixTree).isValid());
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
