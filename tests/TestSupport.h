#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace partivox::test
{
/** Points HOME at a new empty temporary folder for the rest of the process. */
inline juce::File useFreshHome()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("partivox-test-home-" + juce::String (juce::Time::getCurrentTime().toMilliseconds())
                                   + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}

/** Runs the message loop for a while so async callbacks and timers fire. */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace partivox::test
