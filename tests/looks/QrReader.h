#pragma once

#include <juce_graphics/juce_graphics.h>

namespace partivox::test
{
/** What a real reader makes of a picture: zbarimg (package zbar-tools) on a PNG of it. */
inline juce::String readWithZbar (const juce::Image& image, juce::String& problem)
{
    if (!juce::File ("/usr/bin/zbarimg").existsAsFile())
    {
        problem = "zbarimg is missing: install the Debian package zbar-tools";
        return {};
    }
    juce::TemporaryFile png (".png");
    {
        juce::FileOutputStream out (png.getFile());
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    juce::ChildProcess zbar;
    if (!zbar.start (juce::StringArray{"/usr/bin/zbarimg", "--quiet", "--raw", "-Sdisable", "-Sqrcode.enable",
                                       png.getFile().getFullPathName()}))
    {
        problem = "zbarimg did not start";
        return {};
    }
    const auto output = zbar.readAllProcessOutput();
    zbar.waitForProcessToFinish (10000);
    // The decoded text is the last line; the tool may say other things first.
    return juce::StringArray::fromLines (output.trimEnd()).strings.getLast();
}
} // namespace partivox::test
