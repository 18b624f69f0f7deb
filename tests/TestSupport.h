#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace partivox::test
{
/** Points HOME at a new empty temporary folder for the rest of the process, and unsets
    XDG_CONFIG_HOME so that the program's data folder lies inside it too. */
inline juce::File useFreshHome()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("partivox-test-home-" + juce::String (juce::Time::getCurrentTime().toMilliseconds())
                                   + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    return home;
}

/** Runs the message loop for a while so async callbacks and timers fire. */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Turns the message loop until `done` holds or the time is up (true when it held). The tests
    run on the message thread, so posted work, timers and the servers' handovers need these
    turns; `done` is asked once per turn and never again after it held. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 2000)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

/** Writes the picture as `fileName` into PARTIVOX_SCREENSHOT_DIR when the developer asked
    for screenshots (the folder is theirs to choose; the file names are fixed). */
inline void saveScreenshotIfAsked (const juce::Image& image, const juce::String& fileName)
{
    const auto* dir = std::getenv ("PARTIVOX_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == 0)
        return;
    ASSERT_TRUE (juce::File::isAbsolutePath (dir)) << "PARTIVOX_SCREENSHOT_DIR must be an absolute path";
    const juce::File folder (dir);
    ASSERT_TRUE (folder.isDirectory() || folder.createDirectory().wasOk());

    juce::TemporaryFile temporary (folder.getChildFile (fileName));
    {
        juce::FileOutputStream out (temporary.getFile());
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    ASSERT_TRUE (temporary.overwriteTargetFileWithTemporary());
}
} // namespace partivox::test
