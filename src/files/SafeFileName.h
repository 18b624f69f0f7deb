#pragma once

#include <juce_core/juce_core.h>

/** The rule for every name a user types for a file of ours: a plain file name that stays
    inside its folder. Any thread; no state. */
class SafeFileName
{
public:
    enum class Verdict
    {
        ok,
        empty,
        tooLong,
        separator,   // "/" or "\"
        parentReference, // "..", or a name that is only dots
        hidden,      // starts with "." (never listed, and the temporaries' prefix)
        controlCharacter,
        exists,
        outsideFolder // a chosen file that does not lie inside the folder it must be saved in
    };

    /** Checks a typed name. The name is taken as typed: surrounding spaces are part of it. */
    static Verdict check (const juce::String& name);

    /** The file that a typed name stands for in the folder, with the extension added when
        the name does not already end with it (case-insensitive). Refuses, with the reason,
        names that break the rule and names of files that already exist: nothing is replaced.
        On refusal the returned file is empty. */
    static juce::File resolve (const juce::File& folder, const juce::String& name, const juce::String& extension,
                               Verdict& verdict);

    static constexpr int maxLength = 200;

private:
    SafeFileName() = delete;
};
