#pragma once

#include <juce_core/juce_core.h>

/** Writes files so that a crash or a full disk never leaves a half-written one.

    The content goes to a temporary file beside the target, named
    ".<target name>.<16 hex digits>.tmp" (hidden, and not matching "*.xml", so no preset
    listing ever shows it), is flushed to the disk, and the temporary is then renamed over
    the target in one step. Until that rename the old target is untouched; after it the
    new content is complete. Any thread; no state. */
class AtomicFile
{
public:
    /** Ok once the target holds exactly the content; otherwise a failure that names the
        file and says why ("cannot write /home/…/GlobalSave.xml: Permission denied"). On
        failure the target is as it was and the temporary is gone. The target's folder
        must exist. */
    static juce::Result save (const juce::File& target, const void* data, size_t numBytes);
    static juce::Result save (const juce::File& target, const juce::String& content);

    /** save(), for callers that only need to know whether it worked. */
    static bool write (const juce::File& target, const void* data, size_t numBytes);
    static bool write (const juce::File& target, const juce::MemoryBlock& content);
    /** Writes the text as UTF-8, without a byte-order mark. */
    static bool write (const juce::File& target, const juce::String& content);

    /** Deletes temporaries that an interrupted write left in the folder and its subfolders.
        Returns how many were deleted. */
    static int removeLeftovers (const juce::File& folder);

    /** Moves a file to a new name and never replaces a file that is already there, even one
        that appears between a check and the move. False when the target exists or the move
        failed; the source is then untouched. */
    static bool moveWithoutReplacing (const juce::File& from, const juce::File& to);

    /** True for a name this class gives its temporaries. */
    static bool isTemporaryName (const juce::String& fileName);

private:
    AtomicFile() = delete;
};

/** Tells of a failed save on standard error once per cause: the same failure at every
    save (a read-only folder) is one fact, said again only after a save worked or the
    cause changed. */
class SaveFailureReport
{
public:
    /** `what` begins the line "Partivox: <what> not saved: <why>" (for example "the settings were"). */
    explicit SaveFailureReport (const char* what) : subject (what) {}

    void follow (const juce::Result& written);

private:
    const char* subject;
    juce::String lastError;
};
