/*
 * Turns a value tree into a frame ready for the socket: frameTree serialises the tree with
 * writeTree, then frame writes the magic number and the body's byte count ahead of the body.
 */
#include "remote/RemoteFraming.h"

juce::MemoryBlock RemoteFraming::writeTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::MemoryBlock RemoteFraming::frame (const void* body, size_t bodySize)
{
    // Sized up front to the header plus the body, since that is exactly what gets written.
    juce::MemoryOutputStream out (headerSize + bodySize);
    out.writeInt ((int) magic);
    out.writeInt ((int) (juce::uint32) bodySize);
    out.write (body, bodySize);
    return out.getMemoryBlock();
}

juce::MemoryBlock RemoteFraming::frameTree (const juce::ValueTree& tree)
{
    const auto body = writeTree (tree);
    return frame (body.getData(), body.getSize());
}
