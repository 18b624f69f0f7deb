#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way this program reads XML that came from a file or from outside.

    The framework's parser trusts its input: it recurses once per nested element (a deep
    document overflows the stack), loops forever on a processing instruction inside an
    element's content, reads past the end of its buffer on an unfinished character
    reference or on malformed UTF-8, and resolves SYSTEM entities of a DOCTYPE from disk.
    So every document is checked first, without recursion, and only a document that passes
    is handed to the framework's parser as a string:

    - at most maxBytes bytes, strictly valid UTF-8 (no overlong forms, surrogates, code
      points above U+10FFFF or cut-off sequences) and no NUL;
    - no DOCTYPE (or any other "<!" declaration) anywhere, no processing instruction except
      an XML declaration at the very start;
    - well-formed tags, comments and CDATA sections, no "<" inside attribute values;
    - every numeric character reference complete ("&#" digits ";" or "&#x" hex digits ";")
      and naming a character other than NUL or a surrogate, at most U+10FFFF;
    - elements nested at most maxDepth deep.

    A document that fails any check gives nullptr, as does one the framework cannot parse.
    Any thread; no state. */
class SafeXml
{
public:
    static constexpr size_t maxBytes = 1024 * 1024;
    static constexpr int maxDepth = 64;

    /** Why a document was turned away (for tests and messages). */
    enum class Verdict
    {
        ok,
        tooLarge,
        invalidUtf8,
        nulCharacter,
        doctype,
        processingInstruction,
        malformedMarkup,
        badCharacterReference,
        tooDeep
    };

    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes);
    static std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes);
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** Reads a regular file of at most maxBytes (the size is checked before anything is
        read; FIFOs, devices and folders are refused) and parses it. */
    static std::unique_ptr<juce::XmlElement> load (const juce::File& file);

    /** The checks alone, without parsing. */
    static Verdict check (const void* data, size_t numBytes);

    /** True for bytes that are well-formed UTF-8 in the strict sense above (NUL allowed). */
    static bool isValidUtf8 (const void* data, size_t numBytes);

private:
    SafeXml() = delete;
};
