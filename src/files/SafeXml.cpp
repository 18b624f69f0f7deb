#include "files/SafeXml.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Verdict = SafeXml::Verdict;

/** A forward-only reader over the document's bytes; reads past the end give 0 (the
    document holds no NUL, so 0 always means "end"). */
class Cursor
{
public:
    Cursor (const juce::uint8* d, size_t n) : data (d), size (n) {}

    bool atEnd() const noexcept { return pos >= size; }
    juce::uint8 peek (size_t ahead = 0) const noexcept { return pos + ahead < size ? data[pos + ahead] : 0; }
    void advance (size_t n = 1) noexcept { pos = std::min (size, pos + n); }
    size_t position() const noexcept { return pos; }

    bool startsWith (const char* text, bool ignoreCase = false) const noexcept
    {
        for (size_t i = 0; text[i] != 0; ++i)
        {
            auto a = peek (i);
            auto b = (juce::uint8) text[i];
            if (ignoreCase)
            {
                a = (juce::uint8) std::tolower (a);
                b = (juce::uint8) std::tolower (b);
            }
            if (a != b)
                return false;
        }
        return true;
    }

    /** Moves just past the next occurrence of text; false (at the end) when there is none. */
    bool skipPast (const char* text) noexcept
    {
        const auto length = std::strlen (text);
        while (! atEnd())
        {
            if (startsWith (text))
            {
                advance (length);
                return true;
            }
            advance();
        }
        return false;
    }

    /** Skips spaces, tabs and line ends; true if there were any. */
    bool skipWhitespace() noexcept
    {
        const auto start = pos;
        while (isSpace (peek()))
            advance();
        return pos != start;
    }

    static bool isSpace (juce::uint8 c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

private:
    const juce::uint8* data;
    size_t size;
    size_t pos = 0;
};

bool isNameStart (juce::uint8 c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (juce::uint8 c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

/** An ASCII XML name; the framework's parser reads the same characters as a name. */
bool readName (Cursor& in) noexcept
{
    if (! isNameStart (in.peek()))
        return false;
    while (isNameChar (in.peek()))
        in.advance();
    return true;
}

/** At "&": a numeric reference must be complete and name a character the parser can hold;
    a named one must be one of the five that XML predefines. The parser would look any other
    name up to the next ";" (across tags) and parse what it expands to as markup of its own,
    reading past the end of that text. */
Verdict checkReference (Cursor& in) noexcept
{
    in.advance(); // '&'
    if (in.peek() != '#')
    {
        for (const char* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (in.startsWith (name))
            {
                in.advance (std::strlen (name));
                return Verdict::ok;
            }
        }
        return Verdict::badCharacterReference;
    }
    in.advance();

    const bool hex = in.peek() == 'x' || in.peek() == 'X';
    if (hex)
        in.advance();

    // The parser gives up after 8 hex or 12 decimal digits; so do we, before it does.
    const int maxDigits = hex ? 8 : 12;
    juce::int64 value = 0;
    int digits = 0;
    for (;; in.advance())
    {
        const auto c = in.peek();
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;

        if (digit < 0)
            break;
        if (++digits > maxDigits)
            return Verdict::badCharacterReference;
        value = value * (hex ? 16 : 10) + digit;
    }

    if (digits == 0 || in.peek() != ';')
        return Verdict::badCharacterReference;
    in.advance();

    if (value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return Verdict::badCharacterReference;
    return Verdict::ok;
}

/** At "<" of a start tag: name, attributes with quoted values, then ">" or "/>".
    Sets selfClosing for "/>". */
Verdict checkStartTag (Cursor& in, bool& selfClosing) noexcept
{
    in.advance(); // '<'
    if (! readName (in))
        return Verdict::malformedMarkup;

    for (;;)
    {
        const bool spaced = in.skipWhitespace();
        const auto c = in.peek();

        if (c == '>')
        {
            in.advance();
            selfClosing = false;
            return Verdict::ok;
        }
        if (c == '/' && in.peek (1) == '>')
        {
            in.advance (2);
            selfClosing = true;
            return Verdict::ok;
        }

        if (! spaced || ! readName (in))
            return Verdict::malformedMarkup;
        in.skipWhitespace();
        if (in.peek() != '=')
            return Verdict::malformedMarkup;
        in.advance();
        in.skipWhitespace();

        const auto quote = in.peek();
        if (quote != '"' && quote != '\'')
            return Verdict::malformedMarkup;
        in.advance();

        for (;;)
        {
            const auto v = in.peek();
            if (in.atEnd() || v == '<')
                return Verdict::malformedMarkup;
            if (v == quote)
            {
                in.advance();
                break;
            }
            if (v == '&')
            {
                const auto verdict = checkReference (in);
                if (verdict != Verdict::ok)
                    return verdict;
                continue;
            }
            in.advance();
        }
    }
}

/** At "</": name, optional spaces, ">". */
bool checkEndTag (Cursor& in) noexcept
{
    in.advance (2);
    if (! readName (in))
        return false;
    in.skipWhitespace();
    if (in.peek() != '>')
        return false;
    in.advance();
    return true;
}

Verdict checkMarkup (const juce::uint8* data, size_t size) noexcept
{
    Cursor in (data, size);

    // The XML declaration is the only processing instruction, and only as the first bytes.
    if (in.startsWith ("<?xml") && Cursor::isSpace (in.peek (5)))
        if (! in.skipPast ("?>"))
            return Verdict::processingInstruction;

    int depth = 0;
    while (! in.atEnd())
    {
        const auto c = in.peek();

        if (c == '&')
        {
            const auto verdict = checkReference (in);
            if (verdict != Verdict::ok)
                return verdict;
            continue;
        }

        if (c != '<')
        {
            in.advance();
            continue;
        }

        const auto next = in.peek (1);
        if (next == '?')
            return Verdict::processingInstruction;

        if (next == '!')
        {
            if (in.startsWith ("<!--"))
            {
                in.advance (4);
                if (! in.skipPast ("-->"))
                    return Verdict::malformedMarkup;
                continue;
            }
            if (in.startsWith ("<![CDATA["))
            {
                if (depth == 0)
                    return Verdict::malformedMarkup;
                in.advance (9);
                if (! in.skipPast ("]]>"))
                    return Verdict::malformedMarkup;
                continue;
            }
            return in.startsWith ("<!DOCTYPE", true) ? Verdict::doctype : Verdict::malformedMarkup;
        }

        if (next == '/')
        {
            if (! checkEndTag (in) || --depth < 0)
                return Verdict::malformedMarkup;
            continue;
        }

        if (depth + 1 > SafeXml::maxDepth)
            return Verdict::tooDeep;

        bool selfClosing = false;
        const auto verdict = checkStartTag (in, selfClosing);
        if (verdict != Verdict::ok)
            return verdict;
        if (! selfClosing)
            ++depth;
    }
    return Verdict::ok;
}

bool containsDoctype (const juce::uint8* data, size_t size) noexcept
{
    static constexpr char needle[] = "<!doctype";
    constexpr size_t length = sizeof (needle) - 1;
    for (size_t i = 0; i + length <= size; ++i)
    {
        size_t k = 0;
        while (k < length && std::tolower (data[i + k]) == needle[k])
            ++k;
        if (k == length)
            return true;
    }
    return false;
}

bool hasUtf8Bom (const juce::uint8* data, size_t size) noexcept
{
    return size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf;
}
} // namespace

bool SafeXml::isValidUtf8 (const void* bytes, size_t size)
{
    const auto* s = static_cast<const juce::uint8*> (bytes);
    size_t i = 0;
    while (i < size)
    {
        const auto lead = s[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        juce::uint32 codePoint = 0, minimum = 0;
        if (lead >= 0xc2 && lead <= 0xdf)
        {
            length = 2;
            codePoint = lead & 0x1fu;
            minimum = 0x80;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            codePoint = lead & 0x0fu;
            minimum = 0x800;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            codePoint = lead & 0x07u;
            minimum = 0x10000;
        }
        else
        {
            return false; // a continuation byte, an overlong two-byte lead (C0, C1) or above F4
        }

        if (size - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            const auto b = s[i + k];
            if ((b & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (b & 0x3fu);
        }

        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

SafeXml::Verdict SafeXml::check (const void* bytes, size_t size)
{
    if (size > maxBytes)
        return Verdict::tooLarge;

    auto* data = static_cast<const juce::uint8*> (bytes);
    if (hasUtf8Bom (data, size))
    {
        data += 3;
        size -= 3;
    }

    if (! isValidUtf8 (data, size))
        return Verdict::invalidUtf8;
    if (std::memchr (data, 0, size) != nullptr)
        return Verdict::nulCharacter;
    if (containsDoctype (data, size))
        return Verdict::doctype;
    return checkMarkup (data, size);
}

std::unique_ptr<juce::XmlElement> SafeXml::parse (const void* bytes, size_t size)
{
    if (bytes == nullptr || size == 0 || check (bytes, size) != Verdict::ok)
        return nullptr;

    auto* data = static_cast<const char*> (bytes);
    if (hasUtf8Bom (reinterpret_cast<const juce::uint8*> (data), size))
    {
        data += 3;
        size -= 3;
    }

    // Only ever the string form: the file form would let a document reach other files.
    return juce::parseXML (juce::String::fromUTF8 (data, (int) size));
}

std::unique_ptr<juce::XmlElement> SafeXml::parse (const juce::MemoryBlock& bytes)
{
    return parse (bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> SafeXml::parse (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return parse (utf8, std::strlen (utf8));
}

std::unique_ptr<juce::XmlElement> SafeXml::load (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return nullptr;

    // Non-blocking, so a FIFO put where a preset should be cannot stall the caller.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;

    std::unique_ptr<juce::XmlElement> result;
    struct stat info {};
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size > 0 && (size_t) info.st_size <= maxBytes)
    {
        // One byte more than allowed, so a file that grew after the size check is still refused.
        juce::HeapBlock<char> buffer (maxBytes + 1);
        size_t filled = 0;
        for (;;)
        {
            const auto got = ::read (fd, buffer.get() + filled, maxBytes + 1 - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            filled += (size_t) got;
            if (filled > maxBytes)
                break;
        }
        if (filled <= maxBytes)
            result = parse (buffer.get(), filled);
    }
    ::close (fd);
    return result;
}
