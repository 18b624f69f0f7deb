#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The one place that decides where the program keeps its files: global settings, presets,
    factory presets, plugin presets and everything else it stores live below get().

    On Linux that is $XDG_CONFIG_HOME/Partivox, or ~/.config/Partivox when the variable is
    unset, empty or not an absolute path (the XDG base-directory rule). On macOS it is
    ~/Library/Application Support/Orvella/Partivox.

    Builds before this one kept the files on Linux in the framework's user application-data
    folder + "Application Support/Orvella/Partivox" (~/.config/Application Support/...).
    moveFromEarlierPlace() brings them over once, at start, before anything reads the
    folder. Message thread. */
class DataFolder
{
public:
    /** The folder of this run. The environment is read on every call. */
    static juce::File get();

    /** The usual place on this system, ignoring any choice made for this run. */
    static juce::File standardPlace();

    /** Where earlier builds kept the files; on macOS the same as standardPlace(). */
    static juce::File earlierPlace();

    /** Makes get() return this folder for the rest of the run; an empty file returns to the
        standard place. */
    static void setForThisRun (const juce::File& folder);

    /** What a move did. */
    struct Move
    {
        enum class Outcome
        {
            nothingToMove, // no earlier folder, or the new one exists already
            renamed,       // one rename on the same file system
            copied,        // copied to another file system, then the earlier folder removed
            failed         // the earlier folder is as it was
        };
        Outcome outcome = Outcome::nothingToMove;
        /** Why it failed, or what was left behind after a successful copy. */
        juce::String problem;
    };

    /** Called once the files are complete in `movedTo` (the new folder, or a folder beside it
        that becomes the new one), before the move is final: files that name paths below
        `from` may point them below `to`. Returns false when that failed; the move is then
        undone. */
    using AdjustMovedFiles = std::function<bool (const juce::File& movedTo, const juce::File& from, const juce::File& to)>;

    /** Renames a folder without replacing anything at the target; 0 or -1 with errno set,
        as the system call. Tests pass one that fails to stand in for another file system. */
    using RenameFolder = int (*) (const char* from, const char* to);

    /** The start-up step. When the standard place does not exist and the earlier one does,
        moves the earlier folder there: a rename when both are on one file system, else a
        complete copy that is adjusted and put in place before the earlier folder is removed.
        A move that fails leaves the earlier folder untouched, says why on standard error, and
        makes get() return the earlier folder for this run. After a move, the then empty
        "Orvella" and "Application Support" folders above the earlier one are removed. */
    static Move moveFromEarlierPlace (const AdjustMovedFiles& adjust = {}, RenameFolder renameFolder = nullptr);

    /** The move itself, from one folder to another that must not exist yet (its parent is
        created when missing). The earlier folder is untouched unless the outcome is renamed
        or copied. */
    static Move moveFolder (const juce::File& from, const juce::File& to, const AdjustMovedFiles& adjust = {},
                            RenameFolder renameFolder = nullptr);

    /** The name of the folder beside the new one that a copy is built in; one left by an
        interrupted copy is removed before the next copy starts. */
    static juce::File copyInProgressFolder (const juce::File& to);

private:
    DataFolder() = delete;
};
