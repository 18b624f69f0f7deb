#include "app/CommandLine.h"
#include "app/PartivoxApplication.h"
#include "app/WindowManagerAtoms.h"

#include <iostream>

namespace
{
StartOptions startOptions;
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new PartivoxApplication (startOptions); }

int main (int argc, char* argv[])
{
    // Read before the framework starts, so that a wrong option or a question (--help,
    // --version) ends the run before any file, port or display is touched.
    const auto commandLine = CommandLine::parse (juce::ArgumentList (argc, argv));
    if (! commandLine.start)
    {
        std::cout << commandLine.standardOutput;
        std::cerr << commandLine.standardError;
        return commandLine.exitStatus;
    }
    startOptions = commandLine.options;

    // A run without a window never opens the X display (the framework would try ":0" when
    // DISPLAY is unset).
    if (startOptions.showWindow)
        ensureWindowManagerAtoms();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
