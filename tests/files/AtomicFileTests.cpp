/*
 * Tests for AtomicFile, which writes text or bytes to a file so that the file holds either its old
 * or its new content and no temporary remains, and for SaveFailureReport, which prints save
 * failures to stderr. Each test gets its own random folder under the system temp directory. The
 * failure cases fork children: one write runs under a small file-size limit, and repeated writes
 * are killed at random moments. Afterwards the target is checked byte for byte and the folder is
 * listed to catch stray temporaries.
 */
#include "files/AtomicFile.h"
#include "files/SafeXml.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A randomly named folder per test, so concurrent or repeated runs never share files; it is
// removed with everything in it when the test ends.
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("atomicfile-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// Reads raw bytes so that binary content compares exactly, which a string load would not
// guarantee.
juce::MemoryBlock contentOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block;
}

/** An XML document of about the given size whose every attribute says which version it is. */
juce::String documentOfSize (const juce::String& version, int bytes)
{
    juce::XmlElement root ("RepeaterParams");
    // One attribute per 24 requested bytes, rounded up: 2000 gives attributes A0 to A83. The
    // versions differ in every attribute, so a file that mixes two versions shows up.
    for (int i = 0; i * 24 < bytes; ++i)
        root.setAttribute ("A" + juce::String (i), version);
    return root.toString();
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    // Recursive and files only, so it lists temporaries in any subfolder but never the folders
    // themselves.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    return names;
}
} // namespace

TEST (AtomicFile, WritesAndReplaces)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("Groove.xml");

    ASSERT_TRUE (AtomicFile::write (target, juce::String ("first")));
    EXPECT_EQ (target.loadFileAsString(), "first");
    // Replacing an existing file with multibyte UTF-8 text must round-trip unchanged.
    ASSERT_TRUE (AtomicFile::write (target, juce::String (juce::CharPointer_UTF8 ("second \xe2\x82\xac"))));
    EXPECT_EQ (target.loadFileAsString(), juce::String (juce::CharPointer_UTF8 ("second \xe2\x82\xac")));

    // Bytes including a zero, so a write that stopped at the first null would show.
    const juce::MemoryBlock bytes ("\x00\x01\x02", 3);
    ASSERT_TRUE (AtomicFile::write (target, bytes));
    EXPECT_EQ (contentOf (target), bytes);

    // After three replacements only the target is left, with no temporary beside it.
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("Groove.xml"));
}

TEST (AtomicFile, RefusesWhatItCannotWrite)
{
    TempFolder temp;
    // A missing parent folder is not created; the write just reports failure.
    EXPECT_FALSE (AtomicFile::write (temp.folder.getChildFile ("missing/x.xml"), juce::String ("x")));
    // The folder itself as a target must fail and must leave the folder a folder.
    EXPECT_FALSE (AtomicFile::write (temp.folder, juce::String ("x")));
    EXPECT_TRUE (temp.folder.isDirectory());
    EXPECT_TRUE (namesIn (temp.folder).isEmpty());
}

TEST (AtomicFile, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("Old.xml");
    const auto old = documentOfSize ("old", 2000);
    ASSERT_TRUE (target.replaceWithText (old));

    // A file-size limit makes the write itself fail, which works even for root.
    const auto child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // Without this, going over the size limit would kill the child with SIGXFSZ; ignored, the
        // write call itself fails and AtomicFile must report it.
        std::signal (SIGXFSZ, SIG_IGN);
        // 1000 bytes is below the new document's size, so the new content cannot be written in
        // full.
        const rlimit limit { 1000, 1000 };
        setrlimit (RLIMIT_FSIZE, &limit);
        // The exit code is inverted: 0 means the write returned false, which is the expected
        // result.
        _exit (AtomicFile::write (target, documentOfSize ("new", 100000)) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "the write should have reported failure";

    EXPECT_EQ (target.loadFileAsString(), old);
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("Old.xml"));
}

TEST (AtomicFile, KilledWriterLeavesOldOrNewNeverPartial)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("Preset.xml");
    // Two versions of different sizes, so a torn or truncated file matches neither.
    const auto versionA = documentOfSize ("aaaa", 600000);
    const auto versionB = documentOfSize ("bbbb", 700000);
    ASSERT_TRUE (AtomicFile::write (target, versionA));

    // A fixed seed makes the kill delays, 0 to 39 ms, the same on every run.
    juce::Random random (7);
    int leftovers = 0;
    for (int round = 0; round < 50; ++round)
    {
        const auto child = fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            for (int i = 0;; ++i)
                AtomicFile::write (target, (i % 2) == 0 ? versionB : versionA);
        }

        usleep ((useconds_t) (random.nextInt (40) * 1000));
        kill (child, SIGKILL);
        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);

        const auto text = target.loadFileAsString();
        // Whatever moment the kill landed, the target is one complete version and still parses.
        ASSERT_TRUE (text == versionA || text == versionB) << "round " << round << ": " << text.length() << " bytes";
        ASSERT_NE (SafeXml::load (target), nullptr);

        // What a kill leaves behind is never a preset and is cleaned away.
        for (const auto& name : namesIn (temp.folder))
            EXPECT_TRUE (name == "Preset.xml" || AtomicFile::isTemporaryName (name)) << name;
        // Temporaries never end in .xml, so a scan for presets finds only the target.
        for (const auto& entry : juce::RangedDirectoryIterator (temp.folder, true, "*.xml"))
            EXPECT_EQ (entry.getFile(), target);
        // Counts the temporaries each kill left behind; after cleanup only the preset remains.
        leftovers += AtomicFile::removeLeftovers (temp.folder);
        EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("Preset.xml"));
    }
    // Some kills landed in the middle of a write, so the test did exercise that case.
    EXPECT_GT (leftovers, 0);
}

TEST (AtomicFile, TemporaryNames)
{
    // A valid name: a dot, the target's name, sixteen hex digits, then .tmp.
    EXPECT_TRUE (AtomicFile::isTemporaryName (".Groove.xml.0123456789abcdef.tmp"));
    EXPECT_FALSE (AtomicFile::isTemporaryName ("Groove.xml"));
    // One non-hex character in the digits is enough to reject the name.
    EXPECT_FALSE (AtomicFile::isTemporaryName (".Groove.xml.0123456789abcdeg.tmp"));
    // Without the target's name between the dot and the digits the name is rejected.
    EXPECT_FALSE (AtomicFile::isTemporaryName (".0123456789abcdef.tmp"));
    EXPECT_FALSE (AtomicFile::isTemporaryName ("notes.tmp"));
}

TEST (SaveFailureReport, SaysAFailureOnceUntilASaveWorksOrTheCauseChanges)
{
    SaveFailureReport report ("the test file was");
    const auto denied = juce::Result::fail ("cannot write /x: Permission denied");
    testing::internal::CaptureStderr();
    // Denied, denied, ok, denied, no space: the repeated denial is suppressed, the success resets
    // the report, and the same or a different cause is printed again.
    for (const auto& written : { denied, denied, juce::Result::ok(), denied, juce::Result::fail ("cannot write /x: No space left on device") })
        report.follow (written);
    EXPECT_EQ (testing::internal::GetCapturedStderr(),
               "Partivox: the test file was not saved: cannot write /x: Permission denied\n"
               "Partivox: the test file was not saved: cannot write /x: Permission denied\n"
               "Partivox: the test file was not saved: cannot write /x: No space left on device\n");
}
