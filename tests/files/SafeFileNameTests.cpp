/*
 * Tests that SafeFileName::check sorts typed names into verdicts, and that resolve turns a name
 * plus extension into a file inside a given folder. When the target exists or the name is
 * rejected, resolve returns a default juce::File and reports why through its verdict argument.
 */
#include "files/SafeFileName.h"

#include <gtest/gtest.h>

TEST (SafeFileName, ChecksTypedNames)
{
    using V = SafeFileName::Verdict;
    const std::pair<juce::String, V> cases[] = {
        { "Groove", V::ok },
        { "Groove 2 (slow)", V::ok },
        { juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")), V::ok },
        { "", V::empty },
        { "a/b", V::separator },
        { "/etc/passwd", V::separator },
        { "a\\b", V::separator },
        { "..", V::parentReference },
        { "a..b", V::parentReference },
        { ".", V::parentReference },
        { ".hidden", V::hidden },
        { "tab\there", V::controlCharacter },
        { juce::String::repeatedString ("x", SafeFileName::maxLength + 1), V::tooLong },
    };
    // Streaming the name into the failure message shows which row failed.
    for (const auto& [name, verdict] : cases)
        EXPECT_EQ (SafeFileName::check (name), verdict) << name;
}

TEST (SafeFileName, ResolvesInsideTheFolderAndNeverOverExistingFiles)
{
    // The random hex suffix keeps runs from meeting folders left by earlier runs.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("safename-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (folder.createDirectory().wasOk());

    auto verdict = SafeFileName::Verdict::ok;
    EXPECT_EQ (SafeFileName::resolve (folder, "Groove", ".xml", verdict), folder.getChildFile ("Groove.xml"));
    // A name that already ends in the extension, in any case, is kept as typed rather than getting
    // a second ".xml".
    EXPECT_EQ (SafeFileName::resolve (folder, "Groove.XML", ".xml", verdict), folder.getChildFile ("Groove.XML"));

    ASSERT_TRUE (folder.getChildFile ("Groove.xml").create().wasOk());
    EXPECT_EQ (SafeFileName::resolve (folder, "Groove", ".xml", verdict), juce::File());
    EXPECT_EQ (verdict, SafeFileName::Verdict::exists);
    // "../Groove" holds both a separator and "..", yet the verdict is separator, so that test
    // takes precedence over the parent-reference test.
    EXPECT_EQ (SafeFileName::resolve (folder, "../Groove", ".xml", verdict), juce::File());
    EXPECT_EQ (verdict, SafeFileName::Verdict::separator);

    folder.deleteRecursively();
}
