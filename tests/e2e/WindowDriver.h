#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <sys/types.h>

namespace partivox::test
{
/** The program's real window, worked from outside the way a person does: xdotool moves the
    pointer, clicks and types through the X server, ImageMagick's import takes pictures. */
class WindowDriver
{
public:
    /** Runs a command and returns what it printed; empty on failure or after the time-out. */
    static juce::String run (const juce::StringArray& command, int timeoutMs = 10000)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut))
            return {};
        const auto output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (timeoutMs))
        {
            process.kill();
            return {};
        }
        return process.getExitCode() == 0 ? output : juce::String();
    }

    /** Waits for the first visible window of the process. */
    bool find (pid_t pid, int timeoutMs = 10000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            const auto ids = juce::StringArray::fromLines (
                run ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", juce::String ((int) pid) }).trim());
            if (! ids.isEmpty() && ids[0].isNotEmpty())
            {
                window = ids[0];
                return true;
            }
            juce::Thread::sleep (100);
        }
        return false;
    }

    /** The window's size in pixels. */
    juce::Rectangle<int> size() const
    {
        juce::Rectangle<int> area;
        for (const auto& line : juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", window })))
        {
            if (line.startsWith ("WIDTH="))
                area.setWidth (line.fromFirstOccurrenceOf ("=", false, false).getIntValue());
            if (line.startsWith ("HEIGHT="))
                area.setHeight (line.fromFirstOccurrenceOf ("=", false, false).getIntValue());
        }
        return area;
    }

    /** The X screen's size (the display the program lays itself out for). */
    static juce::Rectangle<int> screen()
    {
        const auto parts = juce::StringArray::fromTokens (run ({ "xdotool", "getdisplaygeometry" }).trim(), " ", {});
        return parts.size() == 2 ? juce::Rectangle<int> (parts[0].getIntValue(), parts[1].getIntValue()) : juce::Rectangle<int>();
    }

    void focus() const { run ({ "xdotool", "windowactivate", "--sync", window }); run ({ "xdotool", "windowfocus", "--sync", window }); }

    /** A left click at a point of the window. */
    void click (juce::Point<int> at) const
    {
        run ({ "xdotool", "mousemove", "--window", window, "--sync", juce::String (at.x), juce::String (at.y) });
        run ({ "xdotool", "click", "1" });
    }

    /** Presses the left button at one point, moves to another in a few steps and lets go there. */
    void drag (juce::Point<int> from, juce::Point<int> to) const
    {
        run ({ "xdotool", "mousemove", "--window", window, "--sync", juce::String (from.x), juce::String (from.y) });
        run ({ "xdotool", "mousedown", "1" });
        for (int step = 1; step <= 5; ++step)
        {
            const auto at = from + (to - from) * step / 5;
            run ({ "xdotool", "mousemove", "--window", window, "--sync", juce::String (at.x), juce::String (at.y) });
        }
        run ({ "xdotool", "mouseup", "1" });
    }

    /** Types one key, by its X name ("b", "Escape", "Tab", "3", "ctrl+s"). */
    void key (const juce::String& name) const
    {
        focus();
        run ({ "xdotool", "key", "--clearmodifiers", name });
    }

    void resize (int width, int height) const
    {
        run ({ "xdotool", "windowsize", "--sync", window, juce::String (width), juce::String (height) });
    }

    /** A picture of the window as the X server shows it. */
    juce::Image picture() const
    {
        const auto file = juce::File::createTempFile (".png");
        run ({ "import", "-window", window, file.getFullPathName() });
        auto image = juce::ImageFileFormat::loadFrom (file);
        file.deleteFile();
        return image;
    }

    juce::String window;
};
} // namespace partivox::test
