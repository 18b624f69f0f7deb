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

inline juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1); // little-endian: the low byte
    return block;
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
    {
        juce::MemoryOutputStream inner;
        inner.writeCompressedInt (0); // innermost: void
        juce::MemoryBlock value = inner.getMemoryBlock();
        for (int i = 0; i < 20000; ++i)
        {
            juce::MemoryOutputStream body;
            body.writeCompressedInt (1);
            body.write (value.getData(), value.getSize());
            juce::MemoryOutputStream wrapped;
            wrapped.writeCompressedInt (1 + (int) body.getDataSize());
            wrapped.writeByte (7);
            wrapped << body.getMemoryBlock();
            value = wrapped.getMemoryBlock();
        }
        juce::MemoryOutputStream out;
        out.writeString ("a");
        out.writeCompressedInt (1);
        out.writeString ("deep");
        out.write (value.getData(), value.getSize());
        out.writeCompressedInt (0);
        result.push_back ({ "20,000 nested arrays", out.getMemoryBlock() });
    }

    return result;
}
} // namespace partivox::test
