// The program unchanged on a PipeWire desktop: its JACK client meets the test's through
// PipeWire's JACK layer instead of a JACK server. This executable runs under pw-jack (see
// tests/e2e/CMakeLists.txt), so the test and the program it starts both load PipeWire's libjack.
#include "e2e/PipeWireTestServer.h"
#include "e2e/ProgramRig.h"

#include <gtest/gtest.h>

using namespace partivox::test;

TEST (PipeWireJackLayer, AChordThroughTheLoopbackIsDividedOntoThePorts)
{
    const auto program = juce::SystemStats::getEnvironmentVariable ("PARTIVOX_APP", {});
    ASSERT_TRUE (juce::File (program).existsAsFile()) << "PARTIVOX_APP=" << program;
    PipeWireTestServer pipewire;
    const auto problem = pipewire.start();
    ASSERT_TRUE (problem.isEmpty()) << problem;

    ProgramRig rig;
    rig.writeSettings (2, rig.writePreset ("Three", 3));
    ASSERT_TRUE (rig.startWithoutWindow (program, { "--no-window", "--no-update-check" }));
    const auto greeting = rig.connectRemote (RemoteIds::defaultPort);
    ASSERT_EQ (greeting.size(), 3u) << rig.program.errors();
    EXPECT_TRUE (PipeWireTestServer::usesPipeWireJack (rig.program.getPid())) << "the program did not load PipeWire's libjack";
    ASSERT_NO_FATAL_FAILURE (rig.startProbe (3)) << pipewire.log();

    ASSERT_EQ (rig.loadSlotThroughRemote (2), 3);
    ASSERT_NO_FATAL_FAILURE (rig.playChordAndHearItDivided()) << pipewire.log();

    rig.remote.close();
    EXPECT_EQ (rig.program.stop (SIGTERM), 0) << rig.program.errors();
    EXPECT_TRUE (rig.program.output().contains ("Shutting down 3"));
}
