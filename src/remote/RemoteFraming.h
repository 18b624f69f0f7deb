#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** How one tree travels over the connection: the framework's interprocess framing (magic
    number, byte count, both 32-bit little-endian) around the tree's binary stream form.
    The tablet frames its messages the same way. Pure functions; any thread. */
class RemoteFraming
{
public:
    static constexpr juce::uint32 magic = 0xf2b49e2cu;
    static constexpr size_t headerSize = 8;
    /** The largest frame body we accept; a peer announcing more is cut off. */
    static constexpr size_t maxBodySize = 1u << 20;

    /** The tree in the framework's binary stream form. */
    static juce::MemoryBlock writeTree (const juce::ValueTree& tree);

    /** Header and body, ready for the socket. */
    static juce::MemoryBlock frame (const void* body, size_t bodySize);
    static juce::MemoryBlock frameTree (const juce::ValueTree& tree);
};
