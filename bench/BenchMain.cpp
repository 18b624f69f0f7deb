#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/WindowManagerAtoms.h"

// The engine's objects use the framework's timers and message queue, so the framework is
// initialised as in the program.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    ensureWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
