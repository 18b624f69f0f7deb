#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace
{
/** The source tree's src/ folder: from the test's environment (CTest sets it), else from
    this file's path as the compiler saw it (relative to the build folder with ccache). */
juce::File sourceFolder()
{
    if (const auto* dir = std::getenv ("PARTIVOX_SOURCE_DIR"); dir != nullptr && juce::File::isAbsolutePath (dir))
        return juce::File (dir).getChildFile ("src");
    const auto thisFile = juce::File::getCurrentWorkingDirectory().getChildFile (__FILE__);
    return thisFile.getParentDirectory().getParentDirectory().getParentDirectory().getChildFile ("src");
}

/** Every include that the file reaches through the program's own headers: program headers
    as "folder/Name.h", library headers as "<...>". */
std::set<juce::String> includesReachedFrom (const juce::File& src, const juce::String& start)
{
    std::set<juce::String> seen;
    juce::StringArray toRead { start };
    while (! toRead.isEmpty())
    {
        const auto path = toRead[0];
        toRead.remove (0);
        juce::StringArray lines;
        lines.addLines (src.getChildFile (path).loadFileAsString());
        for (const auto& line : lines)
        {
            const auto t = line.trim();
            if (! t.startsWith ("#include"))
                continue;
            const auto target = t.fromFirstOccurrenceOf ("#include", false, false).trim();
            if (target.startsWith ("<"))
                seen.insert (target);
            else if (target.startsWith ("\""))
            {
                const auto header = target.unquoted();
                if (seen.insert (header).second)
                    toRead.add (header);
            }
        }
    }
    return seen;
}
} // namespace

/** The processors (what the engine and the presets use) reach no widget, graphics or look:
    they are tested, loaded and played without any GUI. */
TEST (PluginProcessors, IncludeNoGuiDirectlyOrThroughTheirHeaders)
{
    const auto src = sourceFolder();
    ASSERT_TRUE (src.getChildFile ("plugins/RowPlugin.h").existsAsFile()) << "source tree not found: " << src.getFullPathName();

    for (const char* file : { "plugins/RowPlugin.h", "plugins/RowPlugin.cpp", "plugins/Transposer.h", "plugins/Transposer.cpp",
                              "plugins/RepeaterPattern.h", "plugins/RepeaterPattern.cpp", "plugins/OnLoadTrigger.h",
                              "plugins/OnLoadTrigger.cpp", "plugins/PluginSlot.h", "plugins/PluginSlot.cpp",
                              "plugins/ParamText.cpp", "plugins/PluginPresetFolder.cpp" })
    {
        SCOPED_TRACE (file);
        ASSERT_TRUE (src.getChildFile (file).existsAsFile());
        const auto reached = includesReachedFrom (src, file);
        // The walk reaches the framework's headers (so it did follow the includes).
        EXPECT_TRUE (std::any_of (reached.begin(), reached.end(), [] (const juce::String& i) { return i.startsWith ("<juce_"); }));
        for (const auto& include : reached)
        {
            EXPECT_FALSE (include.contains ("juce_gui_basics") || include.contains ("juce_gui_extra")
                          || include.contains ("juce_graphics") || include.startsWith ("looks/"))
                << include;
        }
    }
}
