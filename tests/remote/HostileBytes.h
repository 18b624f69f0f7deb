#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace partivox::test
{
/** Value-tree bytes that the framework's reader mishandles when it gets them unchecked. */
struct HostileTree
{
    std::string name;
    juce::MemoryBlock bytes;
};

/** A frame header as the remote protocol writes it: the magic word, then the body length,
    each a 32-bit integer (little-endian), whatever the values. */
inline juce::MemoryBlock frameHeader (juce::uint32 magic, juce::uint32 length)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1); // little-endian: the low byte
    return block;
}

/** A tree "a" whose one property holds `levels` arrays, each the only element of the one
    around it, the innermost holding a void value. Written outside in: each level is
    [size][array marker][count 1]. */
inline juce::MemoryBlock treeWithNestedArrays (int levels)
{
    auto countSize = [] (int v) { return v == 0 ? 1 : v < 0x100 ? 2 : v < 0x10000 ? 3 : v < 0x1000000 ? 4 : 5; };
    std::vector<int> encodedSize ((size_t) levels + 1);
    encodedSize[0] = 1; // void
    for (int k = 1; k <= levels; ++k)
    {
        const auto numBytes = 1 + countSize (1) + encodedSize[(size_t) k - 1];
        encodedSize[(size_t) k] = countSize (numBytes) + numBytes;
    }

    juce::MemoryOutputStream out;
    out.writeString ("a");
    out.writeCompressedInt (1);
    out.writeString ("deep");
    for (int k = levels; k >= 1; --k)
    {
        out.writeCompressedInt (1 + countSize (1) + encodedSize[(size_t) k - 1]);
        out.writeByte (7);
        out.writeCompressedInt (1);
    }
    out.writeCompressedInt (0); // the innermost value
    out.writeCompressedInt (0); // no children
    return out.getMemoryBlock();
}

inline std::vector<HostileTree> hostileTrees()
{
    std::vector<HostileTree> result;

    // "a", then 2^31 - 1 properties announced: the reader loops for minutes on empty names.
    result.push_back ({ "seven bytes, endless property loop", bytesOf ({ 'a', 0, 4, 0xff, 0xff, 0xff, 0x7f }) });

    // No properties, 2^31 - 1 children announced: the reader reserves 16 GB for them.
    result.push_back ({ "children count asks for gigabytes", bytesOf ({ 'a', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f }) });

    // A binary value announcing 2 GB: the reader allocates it before reading.
    result.push_back ({ "binary value asks for 2 GB", bytesOf ({ 'a', 0, 1, 'b', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0 }) });

    // An array announcing 2^31 - 1 elements: the reader appends that many empty values.
    result.push_back ({ "array of two billion", bytesOf ({ 'a', 0, 1, 'b', 0, 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f }) });

    // A negative count is turned back by the reader with a signed overflow.
    result.push_back ({ "most negative count", bytesOf ({ 'a', 0, 0x84, 0, 0, 0, 0x80 }) });

    // 75,000 nested children in 300 KB: the reader recurses until the stack is gone.
    {
        juce::MemoryOutputStream out;
        const int levels = 75000;
        for (int i = 0; i < levels; ++i)
        {
            out.writeString ("a");
            out.writeCompressedInt (0);
            out.writeCompressedInt (1);
        }
        out.writeString ("z");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
        result.push_back ({ "300 KB of nested children", out.getMemoryBlock() });
    }

    // The same depth through nested arrays inside one property.
    result.push_back ({ "20,000 nested arrays", treeWithNestedArrays (20000) });

    return result;
}
} // namespace partivox::test
