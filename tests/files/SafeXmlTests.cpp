/*
 * Exercises SafeXml: check gives a Verdict for raw bytes, parse gives an element or null,
 * isValidUtf8 judges byte runs and load reads a file. Hostile inputs must get the expected verdict
 * from check, and a null from parse within 100 ms. Documents written by juce::XmlElement and
 * ordinary hand-written markup must pass both check and parse. Further tests refuse odd files
 * through load and time parse on 3000 randomly damaged documents.
 */
#include "files/SafeXml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Verdict = SafeXml::Verdict;

// Builds depth nested "a" elements; with selfClosingLeaf the innermost pair becomes "<a/>", so the
// depth stays the same, e.g. nested (2, true) gives "<a><a/></a>".
std::string nested (int depth, bool selfClosingLeaf = false)
{
    std::string s;
    for (int i = 0; i < depth - (selfClosingLeaf ? 1 : 0); ++i)
        s += "<a>";
    if (selfClosingLeaf)
        s += "<a/>";
    for (int i = 0; i < depth - (selfClosingLeaf ? 1 : 0); ++i)
        s += "</a>";
    return s;
}

// The result is handed back through the reference, so callers can check both the elapsed time and
// whether parse returned null.
double millisecondsToParse (const std::string& bytes, std::unique_ptr<juce::XmlElement>& result)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    result = SafeXml::parse (bytes.data(), bytes.size());
    return juce::Time::getMillisecondCounterHiRes() - start;
}

// Bytes are a std::string so a case can carry an embedded NUL; verdict is what check must return.
struct Hostile
{
    const char* name;
    std::string bytes;
    Verdict verdict;
};

// The result of createDirectory is not checked here; each caller deletes the folder recursively
// when done.
juce::File freshFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (name + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}
} // namespace

TEST (SafeXml, RejectsHostileDocumentsQuickly)
{
    // Each of these crashes, hangs or misreads memory in the framework's own parser.
    const std::string deepQuoteTrick = "<r><a x\"y>" + nested (50000) + "\"</r>";
    const Hostile cases[] = {
        { "50000 nested elements", nested (50000), Verdict::tooDeep },
        { "65 nested elements", nested (65), Verdict::tooDeep },
        { "processing instruction in content", "<a><?pi?>x</a>", Verdict::processingInstruction },
        { "processing instruction after whitespace", "<a> <?pi x?>text</a>", Verdict::processingInstruction },
        { "declaration not at the start", " <?xml version=\"1.0\"?><a/>", Verdict::processingInstruction },
        { "unfinished hex reference at the end", "<a>&#x", Verdict::badCharacterReference },
        { "unfinished decimal reference at the end", "<a>&#12", Verdict::badCharacterReference },
        { "unfinished reference in an attribute", "<a b=\"&#x41", Verdict::badCharacterReference },
        { "eight hex digits at the end", "<a>&#x12345678", Verdict::badCharacterReference },
        { "reference to NUL", "<a>&#0;</a>", Verdict::badCharacterReference },
        { "reference to a surrogate", "<a>&#xD800;</a>", Verdict::badCharacterReference },
        { "reference above U+10FFFF", "<a>&#x110000;</a>", Verdict::badCharacterReference },
        { "reference without digits", "<a>&#x;</a>", Verdict::badCharacterReference },
        { "overlong slash", "<a>\xc0\xaf</a>", Verdict::invalidUtf8 },
        { "overlong three-byte form", "<a>\xe0\x80\xaf</a>", Verdict::invalidUtf8 },
        { "encoded surrogate", "<a>\xed\xa0\x80</a>", Verdict::invalidUtf8 },
        { "code point above U+10FFFF", "<a>\xf4\x90\x80\x80</a>", Verdict::invalidUtf8 },
        { "lead byte F5", "<a>\xf5\x80\x80\x80</a>", Verdict::invalidUtf8 },
        { "lone continuation byte", "<a>\x80</a>", Verdict::invalidUtf8 },
        { "sequence cut off at the end", "<a>\xe2\x82", Verdict::invalidUtf8 },
        { "NUL byte", std::string ("<a>x\0y</a>", 10), Verdict::nulCharacter },
        { "SYSTEM entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", Verdict::doctype },
        { "doctype in a comment", "<a><!-- <!doctype a> --></a>", Verdict::doctype },
        { "other declaration", "<a><!ELEMENT a ANY></a>", Verdict::malformedMarkup },
        { "unterminated comment", "<a><!-- never closed", Verdict::malformedMarkup },
        { "unterminated CDATA", "<a><![CDATA[ never closed", Verdict::malformedMarkup },
        { "less-than in an attribute", "<a b=\"<c>\"/>", Verdict::malformedMarkup },
        { "unquoted attribute", "<a b=c>" + nested (50000) + "</a>", Verdict::malformedMarkup },
        { "stray quote hiding deep nesting", deepQuoteTrick, Verdict::malformedMarkup },
        { "unterminated start tag", "<a b=\"1\"", Verdict::malformedMarkup },
        { "more than a megabyte", "<a>" + std::string (SafeXml::maxBytes, 'x') + "</a>", Verdict::tooLarge },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // check and parse are run separately, so parse on its own must refuse the input and do so
        // quickly.
        EXPECT_EQ (SafeXml::check (c.bytes.data(), c.bytes.size()), c.verdict);
        std::unique_ptr<juce::XmlElement> result;
        EXPECT_LT (millisecondsToParse (c.bytes, result), 100.0);
        EXPECT_EQ (result, nullptr);
    }
}

TEST (SafeXml, AcceptsWhatTheProgramWrites)
{
    juce::XmlElement root ("RepeaterParams");
    root.setAttribute ("Name", juce::String (juce::CharPointer_UTF8 ("A & B <\"quoted\"> 'x' \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9 \x01")));
    root.setAttribute ("BPM", "120");
    auto* child = root.createNewChildElement ("Child");
    child->addTextElement ("text & more");

    const auto text = root.toString();
    const auto parsed = SafeXml::parse (text);
    ASSERT_NE (parsed, nullptr);
    // Passing false makes attribute order count, so the round trip must keep attributes in the
    // order they were set.
    EXPECT_TRUE (parsed->isEquivalentTo (&root, false));

    // A UTF-8 byte order mark before the document must still be accepted.
    const std::string withBom = "\xef\xbb\xbf" + text.toStdString();
    EXPECT_NE (SafeXml::parse (withBom.data(), withBom.size()), nullptr);
}

TEST (SafeXml, AcceptsOrdinaryMarkup)
{
    // These cover depth exactly at the limit, a declaration at the very start with CRLF, single
    // quotes, spaces around "=", character references, a comment, CDATA holding "<&>", space
    // before ">" in an end tag, and a comment after the root.
    const std::string cases[] = {
        nested (SafeXml::maxDepth),
        nested (SafeXml::maxDepth, true),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<a x='1' y = \"2\">t&#65;&#x42;&amp;<!-- c --><![CDATA[<&>]]></a >",
        "<a><b/><c d=\"&lt;&gt;\"/></a>\n<!-- trailing -->\n",
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.substr (0, 60));
        EXPECT_EQ (SafeXml::check (c.data(), c.size()), Verdict::ok);
        EXPECT_NE (SafeXml::parse (c.data(), c.size()), nullptr);
    }
}

TEST (SafeXml, Utf8Validator)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        { "plain ASCII", true },
        { "\xc2\x80\xdf\xbf", true },                  // smallest and largest two-byte forms
        { "\xe0\xa0\x80\xef\xbf\xbf", true },          // three-byte bounds
        { "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true },  // four-byte bounds, U+10FFFF
        { "\xed\x9f\xbf\xee\x80\x80", true },          // just outside the surrogates
        { "\xc1\xbf", false },
        { "\xf0\x8f\xbf\xbf", false },
        { "\xed\xbf\xbf", false },
        { "\xf4\x90\x80\x80", false },
        { "\xc2", false },
        { "\xe0\xa0", false },
        { "\xc2\x41", false },
        { "\xff", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SafeXml::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());
}

TEST (SafeXml, LoadRefusesWhatIsNotASmallRegularFile)
{
    const auto folder = freshFolder ("safexml");

    const auto good = folder.getChildFile ("good.xml");
    ASSERT_TRUE (good.replaceWithText ("<a b=\"1\"/>"));
    ASSERT_NE (SafeXml::load (good), nullptr);

    // A missing file, a directory and a default File all give null.
    EXPECT_EQ (SafeXml::load (folder.getChildFile ("missing.xml")), nullptr);
    EXPECT_EQ (SafeXml::load (folder), nullptr);
    EXPECT_EQ (SafeXml::load (juce::File()), nullptr);

    // A huge (sparse) file is refused from its size, before anything is read.
    const auto huge = folder.getChildFile ("huge.xml");
    ASSERT_TRUE (huge.create().wasOk());
    // truncate makes a 4 GiB file without writing data; load must refuse it within 100 ms, so it
    // cannot be reading the file.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), 4LL * 1024 * 1024 * 1024), 0);
    auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (SafeXml::load (huge), nullptr);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 100.0);

    // A FIFO would block a plain read forever.
    const auto fifo = folder.getChildFile ("fifo.xml");
    // Nothing opens the FIFO's write end, so load would fail the 100 ms bound if it waited on the
    // open or the read.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (SafeXml::load (fifo), nullptr);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 100.0);

    // External entities are never resolved, even for a file next to the document.
    const auto secret = folder.getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("SECRET"));
    const auto entity = folder.getChildFile ("entity.xml");
    // secret.txt exists beside the document, yet load must still return null, so the DOCTYPE alone
    // is enough for rejection.
    ASSERT_TRUE (entity.replaceWithText ("<!DOCTYPE a SYSTEM \"secret.txt\"><a>&x;</a>"));
    EXPECT_EQ (SafeXml::load (entity), nullptr);

    folder.deleteRecursively();
}

TEST (SafeXml, MutatedDocumentsNeverCrashOrHang)
{
    juce::XmlElement root ("RepeaterParams");
    for (int i = 0; i < 20; ++i)
        root.setAttribute ("Step_" + juce::String (i), juce::String (i * 0.37));
    root.createNewChildElement ("Child")->addTextElement ("x &amp; y");
    const auto seed = root.toString().toStdString();

    // A fixed seed makes the same 3000 mutated documents each run, so a failure can be reproduced.
    juce::Random random (20240611);
    const char interesting[] = "<>&#x;/\"'?!-[]=\x80\xc0\xed\xf4 ";
    for (int i = 0; i < 3000; ++i)
    {
        auto bytes = seed;
        // Each document gets 1 to 8 edits: insert a byte, overwrite a byte, or erase 0 to 3 bytes.
        const auto edits = 1 + random.nextInt (8);
        for (int e = 0; e < edits; ++e)
        {
            // at may equal the size, which is valid for insert and erase; overwrite checks it
            // first.
            const auto at = (size_t) random.nextInt ((int) bytes.size() + 1);
            // sizeof minus one leaves out the array's terminating NUL, so it is never picked.
            const auto c = interesting[random.nextInt ((int) sizeof (interesting) - 1)];
            switch (random.nextInt (3))
            {
                case 0: bytes.insert (at, 1, c); break;
                case 1: if (at < bytes.size()) bytes[at] = c; break;
                default: bytes.erase (at, (size_t) random.nextInt (4)); break;
            }
        }
        std::unique_ptr<juce::XmlElement> result;
        // Only the time is checked, not whether parse accepted the document; ASSERT stops at the
        // first slow case and prints its bytes.
        ASSERT_LT (millisecondsToParse (bytes, result), 100.0) << bytes;
    }
}
