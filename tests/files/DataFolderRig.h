#pragma once

#include "files/DataFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Failures name folders and outcomes rather than printing their bytes.
namespace juce
{
inline void PrintTo (const File& file, std::ostream* out)
{
    *out << file.getFullPathName();
}
} // namespace juce

inline void PrintTo (DataFolder::Move::Outcome outcome, std::ostream* out)
{
    const char* names[] = {"nothingToMove", "renamed", "copied", "failed"};
    *out << names[(int) outcome];
}

namespace partivox::test
{
/** A rename that always meets another file system, as a move to another disk does. */
inline int renameAcrossFileSystems (const char*, const char*)
{
    errno = EXDEV;
    return -1;
}

/** A home folder of the test's own, with XDG_CONFIG_HOME unset: both are put back as they
    were when it goes, the folder is removed, and the data folder returns to its standard
    place for the rest of the run. */
class FreshHome
{
public:
    FreshHome() : savedHome (variable ("HOME")), savedConfigHome (variable ("XDG_CONFIG_HOME"))
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("partivox-home-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        DataFolder::setForThisRun ({});
    }

    ~FreshHome()
    {
        restore ("HOME", savedHome);
        restore ("XDG_CONFIG_HOME", savedConfigHome);
        DataFolder::setForThisRun ({});
        home.deleteRecursively();
    }

    /** Sets XDG_CONFIG_HOME; nullopt unsets it. */
    static void setConfigHome (const std::optional<juce::String>& value) { restore ("XDG_CONFIG_HOME", value); }

    juce::File home;

private:
    static std::optional<juce::String> variable (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? std::optional<juce::String> (juce::String::fromUTF8 (value)) : std::nullopt;
    }

    static void restore (const char* name, const std::optional<juce::String>& value)
    {
        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    std::optional<juce::String> savedHome, savedConfigHome;
};

/** Everything a folder holds, entry by entry (the folder itself is "."): its kind, its
    permissions, the bytes of each file, the text of each link, the modification time of
    each file, and with folderTimes also that of each folder. Two equal snapshots are two
    trees equal byte for byte. Empty for a folder that does not exist. */
inline std::map<std::string, std::string> snapshot (const juce::File& folder, bool folderTimes = false)
{
    std::map<std::string, std::string> entries;
    const auto visit = [&] (const auto& self, const std::string& path, const std::string& name) -> void
    {
        struct stat st;
        if (::lstat (path.c_str(), &st) != 0)
            return;
        std::string text = std::to_string (st.st_mode) + " ";
        const auto time = std::to_string (st.st_mtim.tv_sec) + "." + std::to_string (st.st_mtim.tv_nsec);
        if (S_ISREG (st.st_mode))
        {
            juce::MemoryBlock bytes;
            juce::File (path).loadFileAsData (bytes);
            text += time + " " + juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0).toStdString();
        }
        else if (S_ISLNK (st.st_mode))
        {
            char target[4096] = {};
            text += time + " -> " +
                    std::string (target, (size_t) juce::jmax ((ssize_t) 0, ::readlink (path.c_str(), target, sizeof (target))));
        }
        else if (S_ISDIR (st.st_mode))
        {
            if (folderTimes)
                text += time;
            if (DIR* dir = ::opendir (path.c_str()))
            {
                while (const auto* entry = ::readdir (dir))
                {
                    const std::string child (entry->d_name);
                    if (child != "." && child != "..")
                        self (self, path + "/" + child, name == "." ? child : name + "/" + child);
                }
                ::closedir (dir);
            }
        }
        entries[name] = text;
    };
    if (folder.exists() || folder.isSymbolicLink())
        visit (visit, folder.getFullPathName().toStdString(), ".");
    return entries;
}

/** The entries in which two snapshots differ, one per line ("" when they are equal), so
    that a failure names them rather than printing every byte. */
inline std::string differences (const std::map<std::string, std::string>& expected,
                                const std::map<std::string, std::string>& actual)
{
    std::string lines;
    for (const auto& [name, text] : expected)
    {
        const auto found = actual.find (name);
        if (found == actual.end())
            lines += "missing: " + name + "\n";
        else if (found->second != text)
            lines += "differs: " + name + " (" + text.substr (0, 40) + "... / " + found->second.substr (0, 40) + "...)\n";
    }
    for (const auto& entry : actual)
        if (expected.count (entry.first) == 0)
            lines += "extra: " + entry.first + "\n";
    return lines;
}

/** An earlier build's data folder as a user may have it: presets in subfolders, a plugin
    preset, a hidden file, an empty folder, a relative link, a file with every byte value,
    and unusual permissions. */
inline void fillDataFolder (const juce::File& folder)
{
    ASSERT_TRUE (folder.getChildFile ("Presets/Factory Presets").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Presets/Factory Presets/4 voices - 4 parts.xml").replaceWithText ("<SaveTree/>"));
    ASSERT_TRUE (folder.getChildFile ("Presets/Strings/Strings.xml").create());
    ASSERT_TRUE (folder.getChildFile ("Presets/Strings/Strings.xml").replaceWithText ("<SaveTree PresetName=\"Strings\"/>"));
    ASSERT_TRUE (folder.getChildFile ("Plugins/Repeater/Presets").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Plugins/Repeater/Presets/Groove.xml").replaceWithText ("<RepeaterParams Steps=\"6\"/>"));
    ASSERT_TRUE (folder.getChildFile (".hidden").replaceWithText ("kept too"));
    ASSERT_TRUE (folder.getChildFile ("Empty").createDirectory());
    ASSERT_EQ (::symlink ("Presets/Strings/Strings.xml", folder.getChildFile ("Latest.xml").getFullPathName().toRawUTF8()), 0);
    juce::MemoryBlock everyByte;
    for (int i = 0; i < 256 * 64; ++i)
    {
        const auto byte = (juce::uint8) i;
        everyByte.append (&byte, 1);
    }
    ASSERT_TRUE (folder.getChildFile ("Presets/Binary.bin").replaceWithData (everyByte.getData(), everyByte.getSize()));
    ASSERT_EQ (::chmod (folder.getChildFile ("Presets/Strings/Strings.xml").getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_EQ (::chmod (folder.getChildFile ("Plugins").getFullPathName().toRawUTF8(), 0750), 0);
    // Times in the past, so that a copy that does not keep them shows.
    const auto past = juce::Time (2020, 0, 2, 3, 4, 5);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (!entry.getFile().isSymbolicLink())
            entry.getFile().setLastModificationTime (past);
}
} // namespace partivox::test
