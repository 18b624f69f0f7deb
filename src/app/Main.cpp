#include "app/PartivoxApplication.h"
#include "app/WindowManagerAtoms.h"

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new PartivoxApplication(); }

int main (int argc, char* argv[])
{
    ensureWindowManagerAtoms();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
