#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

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

/** Runs the message loop until the condition holds or the time is up (a busy machine may take
    longer than usual to show a window); returns whether it held. */
template <typename Condition>
bool pumpUntil (Condition&& condition, int maxMilliseconds = 2000)
{
    for (int waited = 0; ! condition() && waited < maxMilliseconds; waited += 10)
        pumpMessages (10);
    return condition();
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
