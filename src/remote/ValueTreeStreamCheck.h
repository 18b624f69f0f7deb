#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Checks bytes from the network before the framework's value-tree reader sees them.

    juce::ValueTree::readFromStream trusts every count, size and depth it reads: a handful
    of bytes can make it loop for minutes or ask for gigabytes, and deep nesting overflows
    its recursion. The check walks the same format without recursion and accepts exactly
    what the framework's writer produces (shortest counts, exact sizes per value type,
    strict UTF-8, no repeated property names, nothing after the tree), so the reader then
    reads every accepted byte as it was meant, within the depth and size limits given.

    Pure functions; any thread. */
class ValueTreeStreamCheck
{
public:
    struct Limits
    {
        /** Nesting of trees and arrays, the root counting as 1. */
        int maxDepth = 32;
        /** Trees, properties and array elements together. Every distinct name goes into the
            framework's global identifier pool, whose cost grows with each new name. */
        int maxItems = 4096;
    };

    static bool isValid (const void* data, size_t size, Limits limits);
    static bool isValid (const void* data, size_t size) { return isValid (data, size, Limits{}); }

    /** The tree in the bytes, or an invalid tree when they do not pass the check. */
    static juce::ValueTree read (const void* data, size_t size, Limits limits);
    static juce::ValueTree read (const void* data, size_t size) { return read (data, size, Limits{}); }

    /** Strict UTF-8 without zero bytes: no overlong forms, no surrogates, nothing above U+10FFFF. */
    static bool isStrictUtf8 (const juce::uint8* text, size_t numBytes) noexcept;
};
