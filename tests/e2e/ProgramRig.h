#pragma once

// What a whole-program test of the command line, the package or another JACK layer needs
// around one run: a home folder of its own with a settings file and presets written by the
// test, the remote protocol's client, and a JACK client of the test that feeds the loopback
// input and hears the output ports. The JACK server (jackd or PipeWire) is the test's.

#include "e2e/ProgramProcess.h"
#include "matrix/MatrixModel.h"
#include "ports/JackTestClient.h"
#include "presets/PresetDocument.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteIds.h"
#include "remote/RemoteTrees.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace partivox::test
{
class ProgramRig
{
public:
    ProgramRig()
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("partivox-rig-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        home.createDirectory();
    }

    ~ProgramRig()
    {
        remote.close();
        probe.reset();
        program.stop (SIGKILL, 5000);
        home.deleteRecursively();
    }

    static std::vector<juce::uint8> noteOn (int note) { return { 0x90, (juce::uint8) note, 100 }; }
    static std::vector<juce::uint8> noteOff (int note) { return { 0x80, (juce::uint8) note, 64 }; }

    juce::File dataFolder() const { return home.getChildFile (".config/Partivox"); }
    juce::File settingsFile() const { return dataFolder().getChildFile ("GlobalSave.xml"); }

    /** A preset of `voices` voices, voice v on row v (port v + 1), in the home folder. */
    juce::File writePreset (const juce::String& name, int voices)
    {
        MatrixModel m;
        m.clear();
        m.setNumActiveVoices (voices);
        for (int v = 0; v < voices; ++v)
            m.setCell (v, v, true, false);
        const auto file = home.getChildFile (name + ".xml");
        file.replaceWithText (PresetDocument::toXmlText (PresetDocument::saveStateToTree (m, name)));
        return file;
    }

    /** A settings file as a windowed run leaves it: loopback on, a window of 0.6 × 0.55 of
        the display, the preset on the slot. */
    void writeSettings (int slot, const juce::File& preset)
    {
        juce::String slots;
        for (int i = 0; i < 100; ++i)
            slots << " QLP_" << i << "=\"" << (i == slot ? preset.getFullPathName() : juce::String()) << "\"";
        dataFolder().createDirectory();
        settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalSaveTree><LoopBackState State=\"1\"/>"
                                        "<PolySettings WaitTime=\"25\" MemoryResetTime=\"1000\"/>"
                                        "<ZoomSettings Zoom=\"0.03\" WindowSizeX=\"0.6\" WindowSizeY=\"0.55\"/>"
                                        "<QuickLoadPresets"
                                        + slots + "/></GlobalSaveTree>");
    }

    /** Starts the program without a window and without a display. */
    bool startWithoutWindow (const juce::String& programPath, juce::StringArray arguments,
                             std::vector<std::pair<std::string, std::string>> environment = {})
    {
        ProgramProcess::Setup setup;
        setup.program = programPath;
        setup.arguments = std::move (arguments);
        setup.home = home;
        setup.withDisplay = false;
        setup.environment = std::move (environment);
        return program.start (setup);
    }

    /** Connects to the tablet remote's port and takes the three greeting messages. */
    std::vector<juce::ValueTree> connectRemote (int port)
    {
        for (int i = 0; i < 200 && ! remote.isConnected() && program.isRunning(); ++i)
            if (! remote.connect ("127.0.0.1", port, 500))
                juce::Thread::sleep (100);
        std::vector<juce::ValueTree> greeting;
        for (int i = 0; i < 3 && remote.isConnected(); ++i)
            greeting.push_back (remote.receive (5000));
        return greeting;
    }

    /** The first tree of the type that arrives within the time, or an invalid tree. */
    juce::ValueTree receiveType (const juce::Identifier& type, int timeoutMs = 5000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            const auto tree = remote.receive (200);
            if (tree.isValid() && tree.hasType (type))
                return tree;
        }
        return {};
    }

    /** Asks for a quick-load slot as the tablet does; the number of voices of the set-up
        that the program then sends, or -1 when it did not select the slot. */
    int loadSlotThroughRemote (int slot)
    {
        if (! remote.send (RemoteTrees::buildPresetRequest (slot)))
            return -1;
        // What the program sent before the request (the set-up at connecting) comes first.
        const auto selection = receiveType (RemoteIds::performSelectionTreeHost);
        if (! selection.isValid() || (int) selection[RemoteIds::selectedIndex] != slot)
            return -1;
        const auto matrix = receiveType (RemoteIds::partiMatrixTree);
        return matrix.isValid() ? (int) matrix[RemoteIds::numVoices] : -1;
    }

    /** The test's JACK client: output 0 into the loopback, input i hearing port i + 1. */
    void startProbe (int numPorts)
    {
        probe = std::make_unique<JackTestClient> ("probe");
        ASSERT_TRUE (probe->isOpen()) << "the test's JACK client could not open";
        probe->addOutput ("out");
        for (int i = 0; i < numPorts; ++i)
            probe->addInput ("in" + juce::String (i));
        ASSERT_TRUE (probe->activate());
        for (int i = 0; i < 200 && probe->getPorts ("Partivox:Partivox Port 32", JACK_DEFAULT_MIDI_TYPE, 0).isEmpty(); ++i)
            juce::Thread::sleep (50);
        ASSERT_TRUE (probe->connect (probe->fullName ("out"), "Partivox:Partivox Loopback"));
        for (int i = 0; i < numPorts; ++i)
            ASSERT_TRUE (probe->connect ("Partivox:Partivox Port " + juce::String (i + 1).paddedLeft ('0', 2),
                                         probe->fullName ("in" + juce::String (i))));
        ASSERT_TRUE (probe->waitUntilConnected());
    }

    /** Plays C, E, G through the loopback input; with a three-voice preset loaded, the
        highest note must come out on port 1, the middle on port 2, the lowest on port 3. */
    void playChordAndHearItDivided()
    {
        for (int note : { 60, 64, 67 })
            ASSERT_TRUE (probe->send (0, noteOn (note)));
        const int expected[] = { 67, 64, 60 };
        for (int i = 0; i < 3; ++i)
        {
            std::vector<JackTestClient::Event> heard;
            for (auto& e : probe->waitForReceived (i, 1, 3000))
                if (! e.bytes.empty() && (e.bytes[0] & 0xf0) == 0x90)
                    heard.push_back (e);
            ASSERT_EQ (heard.size(), 1u) << "port " << (i + 1);
            EXPECT_EQ (heard[0].bytes, noteOn (expected[i])) << "port " << (i + 1);
        }
        for (int note : { 60, 64, 67 })
            ASSERT_TRUE (probe->send (0, noteOff (note)));
    }

    juce::File home;
    ProgramProcess program;
    RemoteClient remote;
    std::unique_ptr<JackTestClient> probe;
};
} // namespace partivox::test
