#pragma once

#include <juce_core/juce_core.h>

/** The program's manual: a PDF built into the program and written to the data folder, so
    that the system's PDF viewer can open it from the settings page's help link.

    At every start the file is refreshed: when it is missing, or its size is not the size of
    the built-in manual (another build's manual), it is replaced, atomically; a file of the
    right size is left alone. Message thread. */
class ManualFile
{
public:
    /** "Manual.pdf" in the data folder. */
    static juce::File location();

    /** The manual built into the program. */
    static const void* getEmbeddedData();
    static size_t getEmbeddedSize();

    /** Writes the built-in manual to the file when it is missing or its size differs.
        Returns true when the file now holds a manual of the built-in size. */
    static bool refresh (const juce::File& file);

private:
    ManualFile() = delete;
};
