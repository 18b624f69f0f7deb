#include "remote/ValueTreeStreamCheck.h"

#include <string_view>
#include <vector>

namespace
{
// The type markers of juce::var's stream form (juce_Variant.cpp).
enum VarMarker : juce::uint8
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

// Smallest encodings, used to refuse counts that the remaining bytes cannot hold.
constexpr size_t minPropertyBytes = 3; // one-character name, its zero, an empty value
constexpr size_t minTreeBytes = 4;     // one-character type, its zero, no properties, no children

struct Cursor
{
    const juce::uint8* data;
    size_t limit; // end of what may be read here: the whole input, or the array being read
    size_t pos;

    size_t remaining() const noexcept { return limit - pos; }

    /** A count as OutputStream::writeCompressedInt writes a value from 0 to INT_MAX: a size
        byte of 0..4 (no sign bit) and that many little-endian bytes, shortest form only. */
    bool readCount (size_t& value) noexcept
    {
        if (remaining() < 1)
            return false;

        const auto numBytes = (size_t) data[pos++];

        if (numBytes == 0)
        {
            value = 0;
            return true;
        }

        if (numBytes > 4 || remaining() < numBytes || data[pos + numBytes - 1] == 0)
            return false;

        juce::uint32 v = 0;
        for (size_t i = 0; i < numBytes; ++i)
            v |= (juce::uint32) data[pos + i] << (8 * i);

        if (v > 0x7fffffffu)
            return false;

        pos += numBytes;
        value = v;
        return true;
    }

    /** A non-empty zero-terminated UTF-8 name (a tree type or a property name). */
    bool readName (std::string_view& name) noexcept
    {
        size_t end = pos;
        while (end < limit && data[end] != 0)
            ++end;

        if (end == limit || end == pos || ! ValueTreeStreamCheck::isStrictUtf8 (data + pos, end - pos))
            return false;

        name = std::string_view (reinterpret_cast<const char*> (data + pos), end - pos);
        pos = end + 1;
        return true;
    }
};

struct Frame
{
    bool isArray;
    bool readingChildren; // trees: past the properties
    size_t itemsLeft;     // properties, children or array elements still to read
    size_t outerLimit;    // arrays: the limit to restore once the array is read
    size_t firstName;     // trees: where this tree's property names start in the name list
};

class Checker
{
public:
    Checker (const juce::uint8* data, size_t size, ValueTreeStreamCheck::Limits l)
        : cursor{ data, size, 0 },
          limits (l)
    {
        stack.reserve ((size_t) juce::jmax (1, limits.maxDepth));
    }

    bool run()
    {
        if (! beginTree())
            return false;

        while (! stack.empty())
        {
            const auto top = stack.size() - 1;

            if (stack[top].isArray)
            {
                if (stack[top].itemsLeft > 0)
                {
                    --stack[top].itemsLeft;
                    if (! readVar())
                        return false;
                    continue;
                }

                // An array's size must be exactly what its elements take.
                if (cursor.pos != cursor.limit)
                    return false;
                cursor.limit = stack[top].outerLimit;
                stack.pop_back();
                continue;
            }

            if (! stack[top].readingChildren)
            {
                if (stack[top].itemsLeft > 0)
                {
                    --stack[top].itemsLeft;
                    if (! readProperty (stack[top].firstName))
                        return false;
                    continue;
                }

                size_t numChildren = 0;
                if (! cursor.readCount (numChildren) || numChildren > cursor.remaining() / minTreeBytes ||
                    ! reserveItems (numChildren))
                    return false;
                stack[top].readingChildren = true;
                stack[top].itemsLeft = numChildren;
                continue;
            }

            if (stack[top].itemsLeft > 0)
            {
                --stack[top].itemsLeft;
                if (! beginTree())
                    return false;
                continue;
            }

            names.resize (stack[top].firstName);
            stack.pop_back();
        }

        // One tree and nothing after it.
        return cursor.pos == cursor.limit;
    }

private:
    /** Counts items that are announced, so a count the limit cannot hold fails at once. */
    bool reserveItems (size_t count) noexcept
    {
        if (count > (size_t) limits.maxItems - announcedItems)
            return false;
        announcedItems += count;
        return true;
    }

    bool canNest() const noexcept { return stack.size() < (size_t) limits.maxDepth; }

    bool beginTree()
    {
        // The root is announced here; children were announced with their parent's count.
        if (stack.empty() && ! reserveItems (1))
            return false;

        std::string_view type;
        size_t numProperties = 0;

        if (! canNest() || ! cursor.readName (type) || ! cursor.readCount (numProperties) ||
            numProperties > cursor.remaining() / minPropertyBytes || ! reserveItems (numProperties))
            return false;

        stack.push_back ({ false, false, numProperties, 0, names.size() });
        return true;
    }

    bool readProperty (size_t firstName)
    {
        std::string_view name;
        if (! cursor.readName (name))
            return false;

        // A repeated name would be merged by the reader, so the tree would not be what was sent.
        for (auto i = firstName; i < names.size(); ++i)
            if (names[i] == name)
                return false;

        names.push_back (name);
        return readVar();
    }

    bool readVar()
    {
        size_t numBytes = 0;
        if (! cursor.readCount (numBytes))
            return false;

        if (numBytes == 0) // a void value
            return true;

        if (numBytes > cursor.remaining())
            return false;

        const auto marker = cursor.data[cursor.pos];
        const auto bodyStart = cursor.pos + 1;
        const auto bodySize = numBytes - 1;
        const auto end = cursor.pos + numBytes;

        switch (marker)
        {
            case markerInt:
                if (bodySize != 4)
                    return false;
                break;

            case markerBoolTrue:
            case markerBoolFalse:
                if (bodySize != 0)
                    return false;
                break;

            case markerDouble:
            case markerInt64:
                if (bodySize != 8)
                    return false;
                break;

            case markerString:
                // The text and its terminating zero, and no other zero.
                if (bodySize < 1 || cursor.data[end - 1] != 0 ||
                    ! ValueTreeStreamCheck::isStrictUtf8 (cursor.data + bodyStart, bodySize - 1))
                    return false;
                break;

            case markerBinary:
                break;

            case markerArray:
            {
                if (! canNest())
                    return false;

                Cursor inner{ cursor.data, end, bodyStart };
                size_t numElements = 0;
                if (! inner.readCount (numElements) || numElements > inner.remaining() || ! reserveItems (numElements))
                    return false;

                stack.push_back ({ true, false, numElements, cursor.limit, 0 });
                cursor.pos = inner.pos;
                cursor.limit = end;
                return true;
            }

            default:
                // Unknown markers, and "undefined", which the reader turns into void.
                return false;
        }

        cursor.pos = end;
        return true;
    }

    Cursor cursor;
    ValueTreeStreamCheck::Limits limits;
    std::vector<Frame> stack;
    std::vector<std::string_view> names;
    size_t announcedItems = 0;
};
} // namespace

bool ValueTreeStreamCheck::isValid (const void* data, size_t size, Limits limits)
{
    if (data == nullptr || size == 0 || limits.maxDepth < 1 || limits.maxItems < 1)
        return false;

    return Checker (static_cast<const juce::uint8*> (data), size, limits).run();
}

juce::ValueTree ValueTreeStreamCheck::read (const void* data, size_t size, Limits limits)
{
    if (! isValid (data, size, limits))
        return {};

    juce::MemoryInputStream in (data, size, false);
    return juce::ValueTree::readFromStream (in);
}

bool ValueTreeStreamCheck::isStrictUtf8 (const juce::uint8* text, size_t numBytes) noexcept
{
    size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = text[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        juce::uint32 codePoint = 0;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            length = 2;
            codePoint = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            codePoint = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            codePoint = lead & 0x07u;
        }
        else
        {
            return false;
        }

        if (numBytes - i < length)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            const auto next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (length == 3 && (codePoint < 0x800 || (codePoint >= 0xd800 && codePoint <= 0xdfff)))
            return false;
        if (length == 4 && (codePoint < 0x10000 || codePoint > 0x10ffff))
            return false;

        i += length;
    }

    return true;
}
