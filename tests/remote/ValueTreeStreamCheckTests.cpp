/*
 * Tests ValueTreeStreamCheck, which judges a byte stream in RemoteFraming::writeTree's format
 * before it is read. Every tree the writer makes must pass, be read back, and re-serialize to the
 * same bytes. The streams from hostileTrees must be refused quickly by both isValid and read.
 * Single-spot edits of a valid stream, made with edited, must each be refused. Separate tests pin
 * down the shared depth limit, the count limit and the strict UTF-8 rule.
 */
#include "HostileBytes.h"
#include "remote/RemoteFraming.h"
#include "remote/RemoteTrees.h"
#include "remote/ValueTreeStreamCheck.h"

#include <gtest/gtest.h>

using namespace partivox::test;

namespace
{
juce::ValueTree richTree()
{
    // The tree holds one property of each value kind: int, int64, double, both bools, an empty
    // string, void, multi-byte text, a 300-byte block and a nested array, plus a child that has
    // its own child.
    juce::ValueTree tree ("Rich");
    tree.setProperty ("ActionID", "Ping", nullptr);
    tree.setProperty ("int", -5, nullptr);
    tree.setProperty ("big", (juce::int64) -1234567890123, nullptr);
    tree.setProperty ("real", 3.5, nullptr);
    tree.setProperty ("yes", true, nullptr);
    tree.setProperty ("no", false, nullptr);
    tree.setProperty ("empty", juce::String(), nullptr);
    tree.setProperty ("void", juce::var(), nullptr);
    tree.setProperty ("text", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9")), nullptr);
    tree.setProperty ("blob", juce::var (juce::MemoryBlock (300, true)), nullptr);
    tree.setProperty ("list", juce::Array<juce::var>{ 1, juce::Array<juce::var>{}, "x" }, nullptr);
    juce::ValueTree child ("Child");
    child.appendChild (juce::ValueTree ("Grandchild").setProperty ("n", 1, nullptr), nullptr);
    tree.appendChild (child, nullptr);
    return tree;
}

juce::ValueTree nestedTree (int depth)
{
    // Builds a chain L1 > L2 > … > L<depth>. For example, depth 3 gives L1 holding L2 holding L3,
    // so the result has exactly depth levels.
    juce::ValueTree root ("L1");
    auto t = root;
    for (int i = 2; i <= depth; ++i)
    {
        juce::ValueTree c ("L" + juce::String (i));
        t.appendChild (c, nullptr);
        // ValueTree is a shared handle, so moving t down the chain leaves root holding every
        // appended child.
        t = c;
    }
    return root;
}

bool check (const juce::MemoryBlock& b)
{
    // Uses the default limits.
    return ValueTreeStreamCheck::isValid (b.getData(), b.getSize());
}

/** The bytes of `tree` with bytes replaced, inserted or removed at the first place `find` occurs. */
juce::MemoryBlock edited (const juce::ValueTree& tree, const std::string& find, const std::string& replaceWith)
{
    const auto bytes = RemoteFraming::writeTree (tree);
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // Only the first occurrence of the pattern is changed.
    const auto at = text.find (find);
    EXPECT_NE (at, std::string::npos) << "pattern not in the tree";
    auto changed = text;
    // The replacement may be shorter or longer than the pattern, so one call can overwrite, insert
    // or remove bytes.
    changed.replace (at, find.size(), replaceWith);
    return juce::MemoryBlock (changed.data(), changed.size());
}
} // namespace

TEST (RemoteValueTreeCheck, AcceptsEveryTreeTheWriterMakesAndReadsItBackExactly)
{
    HeldNotes keyboard;
    QuickLoadSlots slots (keyboard);
    MatrixModel matrix;

    const juce::ValueTree trees[] = {
        RemoteTrees::buildPerformSyncTree (slots),
        RemoteTrees::buildSelectionTree (7, 12),
        RemoteTrees::buildMatrixTree (matrix),
        RemoteTrees::buildVisiblePageTree (4),
        RemoteTrees::buildPowerTree (true),
        RemoteTrees::buildBypassTree (false),
        RemoteTrees::buildPresetRequest (99),
        RemoteTrees::buildBypassRequest (true),
        RemoteTrees::buildPowerRequest (false),
        RemoteTrees::buildVisiblePageRequest (2),
        RemoteTrees::buildPing(),
        richTree(),
        nestedTree (32),
    };

    for (const auto& tree : trees)
    {
        SCOPED_TRACE (tree.getType().toString().toStdString());
        const auto bytes = RemoteFraming::writeTree (tree);
        ASSERT_TRUE (check (bytes));
        const auto back = ValueTreeStreamCheck::read (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (back.isValid());
        // Writing the tree that was read back must reproduce the original bytes, so reading drops
        // and changes nothing.
        EXPECT_EQ (RemoteFraming::writeTree (back), bytes);
    }
}

TEST (RemoteValueTreeCheck, RefusesWhatTheReaderWouldMishandleWithoutReadingIt)
{
    for (const auto& hostile : hostileTrees())
    {
        SCOPED_TRACE (hostile.name);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Both the check and read itself must refuse each stream.
        EXPECT_FALSE (check (hostile.bytes));
        EXPECT_FALSE (ValueTreeStreamCheck::read (hostile.bytes.getData(), hostile.bytes.getSize()).isValid());
        // The 200 ms bound shows each stream is refused without spending time on its contents.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 200.0);
    }
}

TEST (RemoteValueTreeCheck, RefusesEveryFormTheWriterNeverMakes)
{
    juce::ValueTree small ("T");
    small.setProperty ("ActionID", "Ping", nullptr);
    small.setProperty ("n", 7, nullptr);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    // ok is the unedited stream. It is checked last to show that each failure comes from the edit
    // alone.
    const auto ok = RemoteFraming::writeTree (small);
    // Each case starts from the bytes of small and changes one spot. The exceptions are the first
    // three, which are written by hand, and the trailing-byte and missing-count cases, which
    // append or drop one byte.
    std::vector<Case> cases = {
        { "empty input", {} },
        { "empty type", bytesOf ({ 0, 0, 0 }) },
        { "type without its zero", bytesOf ({ 'T' }) },
        { "trailing byte",
          [&] {
              auto b = ok;
              b.append ("x", 1);
              return b;
          }() },
        { "missing children count", [&] { return juce::MemoryBlock (ok.getData(), ok.getSize() - 1); }() },
        { "count not in its shortest form", edited (small, std::string ("\x01\x02", 2), std::string ("\x02\x02\x00", 3)) },
        { "negative property count", edited (small, std::string ("\x01\x02", 2), std::string ("\x81\x02", 2)) },
        { "count of five bytes", edited (small, std::string ("\x01\x02", 2), std::string ("\x05\x02\x00\x00\x00\x00", 6)) },
        { "int of three bytes",
          edited (small, std::string ("\x01\x05\x01\x07\x00\x00\x00", 7), std::string ("\x01\x04\x01\x07\x00\x00", 6)) },
        { "unknown type marker", edited (small, std::string ("\x01\x05\x01", 3), std::string ("\x01\x05\x0a", 3)) },
        { "undefined value", edited (small, std::string ("\x01\x05\x01\x07\x00\x00\x00", 7), std::string ("\x01\x01\x09", 3)) },
        { "bool with a body",
          edited (small, std::string ("\x01\x05\x01\x07\x00\x00\x00", 7), std::string ("\x01\x02\x02\x00", 4)) },
        { "string without its zero", edited (small, std::string ("Ping\x00", 5), std::string ("Pingg", 5)) },
        { "string with a zero inside", edited (small, std::string ("Ping\x00", 5), std::string ("Pi\x00g\x00", 5)) },
        { "overlong UTF-8", edited (small, std::string ("Ping\x00", 5),
                                    std::string ("P\xc0\xaf"
                                                 "g\x00",
                                                 5)) },
        { "surrogate in UTF-8", edited (small, std::string ("ing\x00", 4), std::string ("\xed\xa0\x80\x00", 4)) },
        { "invalid UTF-8 name", edited (small, std::string ("n\x00", 2), std::string ("\xff\x00", 2)) },
        { "repeated property name", edited (small, std::string ("n\x00", 2), std::string ("ActionID\x00", 9)) },
        { "string size past the end", edited (small, std::string ("\x01\x06\x05Ping", 7), std::string ("\x01\x7f\x05Ping", 7)) },
        { "property count past the end", edited (small, std::string ("\x01\x02", 2), std::string ("\x01\x09", 2)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (check (c.bytes));
    }
    EXPECT_TRUE (check (ok));
}

TEST (RemoteValueTreeCheck, DepthCountsTreesAndArraysTogether)
{
    // The root is one level, so 31 arrays fill the 32 allowed and 32 arrays are one too many.
    const auto fits = treeWithNestedArrays (31);
    ASSERT_TRUE (check (fits));
    EXPECT_EQ (RemoteFraming::writeTree (ValueTreeStreamCheck::read (fits.getData(), fits.getSize())), fits);
    EXPECT_FALSE (check (treeWithNestedArrays (32)));

    // Plain child trees share the same 32-level limit as arrays.
    EXPECT_TRUE (check (RemoteFraming::writeTree (nestedTree (32))));
    EXPECT_FALSE (check (RemoteFraming::writeTree (nestedTree (33))));
}

TEST (RemoteValueTreeCheck, LimitsCountEveryTreePropertyAndElement)
{
    juce::ValueTree wide ("Wide");
    for (int i = 0; i < 99; ++i)
        wide.setProperty ("p" + juce::String (i), i, nullptr);
    // The limit counts 100 items here, so a count limit of exactly 100 passes and 99 fails.
    const auto bytes = RemoteFraming::writeTree (wide); // 1 tree + 99 properties

    EXPECT_TRUE (ValueTreeStreamCheck::isValid (bytes.getData(), bytes.getSize(), { 32, 100 }));
    EXPECT_FALSE (ValueTreeStreamCheck::isValid (bytes.getData(), bytes.getSize(), { 32, 99 }));
    // With a depth limit of 0, even the root level does not fit.
    EXPECT_FALSE (ValueTreeStreamCheck::isValid (bytes.getData(), bytes.getSize(), { 0, 100 }));
}

TEST (RemoteValueTreeCheck, StrictUtf8)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        { "plain", true },
        { "\xc3\xa9", true },
        { "\xe2\x82\xac", true },
        { "\xf0\x9f\x8e\xb9", true },
        { "\xf4\x8f\xbf\xbf", true },  // U+10FFFF
        { "\xf4\x90\x80\x80", false }, // above U+10FFFF
        { "\xc1\xbf", false },         // overlong
        { "\xe0\x9f\xbf", false },     // overlong
        { "\xf0\x8f\xbf\xbf", false }, // overlong
        { "\xed\xbf\xbf", false },     // surrogate
        { "\xc3", false },             // cut short
        { "\x80", false },             // stray continuation
        { std::string ("a\0b", 3), false },
    };
    for (const auto& c : cases)
    {
        // The bytes are traced in hex because several are not printable.
        SCOPED_TRACE (juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()).toStdString());
        // The bytes are passed unsigned with an explicit length, which lets the case with a zero
        // inside be tested.
        EXPECT_EQ (ValueTreeStreamCheck::isStrictUtf8 (reinterpret_cast<const juce::uint8*> (c.bytes.data()), c.bytes.size()),
                   c.valid);
    }
}
