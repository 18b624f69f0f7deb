/*
 * Tests for DataFolder, which picks where the application keeps its data and moves an earlier
 * build's folder to the standard place. Each test runs in a FreshHome, so both places resolve
 * inside a throwaway home. Where a move is involved, the fixture first fills the earlier place
 * with fillDataFolder. Tests compare snapshots taken before and after a move, and differences
 * names the entries that changed. A failing rename can be injected, or the rename that meets
 * another file system can be imposed, to drive the move down its copy path. The last test checks
 * that copy path against a real tmpfs.
 */
#include "files/DataFolder.h"
#include "files/DataFolderRig.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace partivox::test;
using Outcome = DataFolder::Move::Outcome;

namespace
{
/** A fresh home holding an earlier build's folder, and what the move saw. */
struct DataFolderMove : testing::Test
{
    // The fresh home is a member, so it already exists when SetUp runs, and earlier() resolves
    // inside it.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE (fillDataFolder (earlier())); }

    static juce::File earlier() { return DataFolder::earlierPlace(); }
    static juce::File standard() { return DataFolder::standardPlace(); }

    /** Records its calls and leaves a mark in the moved files; fails when told to. */
    DataFolder::AdjustMovedFiles recordingAdjust (bool succeed = true)
    {
        // Captures this, so the returned callback must not outlive the fixture. It records where
        // and between which places the move was adjusted.
        return [this, succeed] (const juce::File& movedTo, const juce::File& from, const juce::File& to)
        {
            adjustedIn = movedTo;
            adjustedFrom = from;
            adjustedTo = to;
            // Writes a file named adjusted, holding the target path, into the moved folder. When
            // told to fail it returns false without writing anything, because && stops at succeed.
            return succeed && movedTo.getChildFile ("adjusted").replaceWithText (to.getFullPathName());
        };
    }

    // Declared before the recorded files, so the home is set up first and taken down last.
    FreshHome fresh;
    juce::File adjustedIn, adjustedFrom, adjustedTo;
};
} // namespace

TEST (DataFolder, StandardPlaceFollowsXdgConfigHome)
{
    FreshHome fresh;
    const auto home = fresh.home.getFullPathName();
    struct Case
    {
        const char* name;
        std::optional<juce::String> configHome;
        juce::String expected;
    };
    // Only an absolute XDG_CONFIG_HOME is used, with any trailing slash dropped. Empty, relative
    // and tilde values fall back to HOME/.config.
    const Case cases[] = {
        {"unset", std::nullopt, home + "/.config/Partivox"},
        {"absolute", juce::String ("/srv/cfg"), "/srv/cfg/Partivox"},
        {"absolute with a trailing slash", juce::String ("/srv/cfg/"), "/srv/cfg/Partivox"},
        {"empty", juce::String(), home + "/.config/Partivox"},
        {"relative", juce::String ("cfg"), home + "/.config/Partivox"},
        {"tilde, which nothing expands", juce::String ("~/cfg"), home + "/.config/Partivox"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FreshHome::setConfigHome (c.configHome);
        EXPECT_EQ (DataFolder::standardPlace().getFullPathName(), c.expected);
        // With no override for this run, get() gives the standard place.
        EXPECT_EQ (DataFolder::get(), DataFolder::standardPlace());
        // Earlier builds took the framework's folder, which never read the variable.
        EXPECT_EQ (DataFolder::earlierPlace().getFullPathName(), home + "/.config/Application Support/Orvella/Partivox");
    }

    // An override for this run wins over the standard place, and an empty File clears it again.
    DataFolder::setForThisRun (fresh.home.getChildFile ("elsewhere"));
    EXPECT_EQ (DataFolder::get(), fresh.home.getChildFile ("elsewhere"));
    DataFolder::setForThisRun ({});
    EXPECT_EQ (DataFolder::get(), DataFolder::standardPlace());
}

TEST_F (DataFolderMove, NothingMovesWhenTheNewFolderExists)
{
    // Creating a file also creates the standard folder, which is what turns the move off.
    ASSERT_TRUE (standard().getChildFile ("GlobalSave.xml").create());
    // Snapshots with folder times, so that even an unchanged file whose folder was touched would
    // show.
    const auto before = snapshot (earlier(), true);
    const auto newBefore = snapshot (standard(), true);

    EXPECT_EQ (DataFolder::moveFromEarlierPlace (recordingAdjust()).outcome, Outcome::nothingToMove);
    EXPECT_EQ (differences (before, snapshot (earlier(), true)), "");
    EXPECT_EQ (differences (newBefore, snapshot (standard(), true)), "");
    EXPECT_EQ (adjustedIn, juce::File()) << "nothing to adjust";
    EXPECT_EQ (DataFolder::get(), standard());
}

TEST_F (DataFolderMove, OnOneFileSystemTheFolderIsRenamed)
{
    // Without folder times, because writing adjusted into the moved root changes its modification
    // time.
    const auto before = snapshot (earlier());
    // Guards against a fixture that filled too little for the comparison to mean anything.
    ASSERT_GT (before.size(), 10u);

    const auto move = DataFolder::moveFromEarlierPlace (recordingAdjust());
    EXPECT_EQ (move.outcome, Outcome::renamed) << move.problem;
    EXPECT_TRUE (move.problem.isEmpty());

    auto after = snapshot (standard());
    // Exactly one extra entry is allowed, the one the adjustment wrote; the rest must match the
    // earlier tree.
    EXPECT_EQ (after.erase ("adjusted"), 1u);
    EXPECT_EQ (differences (before, after), "");
    EXPECT_EQ (adjustedIn, standard());
    EXPECT_EQ (adjustedFrom, earlier());
    EXPECT_EQ (adjustedTo, standard());
    EXPECT_FALSE (earlier().exists());
    // Parents emptied by the move are removed as well, up through Application Support.
    EXPECT_FALSE (fresh.home.getChildFile (".config/Application Support").exists()) << "the emptied folders above it go";
    EXPECT_EQ (DataFolder::get(), standard());
}

TEST_F (DataFolderMove, ToAnotherFileSystemTheFolderIsCopiedCompletely)
{
    // A copy that an earlier start left unfinished, and another product of the same maker.
    ASSERT_TRUE (DataFolder::copyInProgressFolder (standard()).getChildFile ("half.xml").create());
    // A sibling folder keeps the shared parent non-empty, so cleanup must stop below it.
    const auto neighbour = earlier().getSiblingFile ("Other").getChildFile ("keep.txt");
    ASSERT_TRUE (neighbour.create());
    const auto before = snapshot (earlier());

    // Every rename fails with EXDEV, so the move has to copy; the half-finished copy from before
    // must not get in its way.
    const auto move = DataFolder::moveFromEarlierPlace (recordingAdjust(), renameAcrossFileSystems);
    EXPECT_EQ (move.outcome, Outcome::copied) << move.problem;
    EXPECT_TRUE (move.problem.isEmpty());

    auto after = snapshot (standard());
    EXPECT_EQ (after.erase ("adjusted"), 1u) << "what the adjustment wrote is in the new folder";
    EXPECT_EQ (differences (before, after), "") << "every file, folder, link, byte, permission and time";
    // The adjustment runs on the copy still in progress, before the copy is put in place.
    EXPECT_EQ (adjustedIn, DataFolder::copyInProgressFolder (standard())) << "adjusted before it was put in place";
    EXPECT_EQ (adjustedTo, standard());
    EXPECT_FALSE (DataFolder::copyInProgressFolder (standard()).exists());
    EXPECT_FALSE (earlier().exists());
    EXPECT_TRUE (neighbour.existsAsFile()) << "a folder above that still holds something stays";
    EXPECT_EQ (DataFolder::get(), standard());
}

TEST_F (DataFolderMove, AFailedMoveLeavesTheEarlierFolderByteForByte)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        DataFolder::RenameFolder rename;
        bool adjustSucceeds;
        const char* reason;
    };
    // A regular file where a folder is needed makes the standard place's parent impossible to
    // create.
    const auto blockingFile = fresh.home.getChildFile ("not-a-folder");
    // The case with the pipe goes last: the pipe stays in the earlier folder.
    const Case cases[] = {
        {"the new folder's parent cannot be made",
         [&]
         {
             ASSERT_TRUE (blockingFile.replaceWithText ("x"));
             FreshHome::setConfigHome (blockingFile.getChildFile ("config").getFullPathName());
         },
         nullptr, true, "not a folder is there"},
        {"the new folder's parent is not writable", [] {},
         [] (const char*, const char*)
         {
             // Simulates a parent folder that cannot be written, even when the test runs as root.
             errno = EACCES;
             return -1;
         },
         true, "Permission denied"},
        {"the renamed files cannot be adjusted", [] {}, nullptr, false, "could not be adjusted"},
        {"the copied files cannot be adjusted", [] {}, renameAcrossFileSystems, false, "could not be adjusted"},
        {"the copy meets what it cannot copy",
         [&] { ASSERT_EQ (::mkfifo (earlier().getChildFile ("Presets/pipe").getFullPathName().toRawUTF8(), 0600), 0); },
         renameAcrossFileSystems, true, "not a file, a folder or a link"},
    };
    // Each case must leave the earlier tree exactly as it was, with folder times included, and
    // must leave neither the new folder nor a copy in progress.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Undoes the previous case's config home and run override, so cases do not affect each
        // other.
        FreshHome::setConfigHome (std::nullopt);
        DataFolder::setForThisRun ({});
        ASSERT_NO_FATAL_FAILURE (c.prepare());
        const auto before = snapshot (earlier(), true);

        testing::internal::CaptureStderr();
        const auto move = DataFolder::moveFromEarlierPlace (recordingAdjust (c.adjustSucceeds), c.rename);
        const auto said = juce::String (testing::internal::GetCapturedStderr());

        EXPECT_EQ (move.outcome, Outcome::failed);
        EXPECT_TRUE (move.problem.contains (c.reason)) << move.problem;
        // The failure is printed to stderr with the earlier path and the same problem text the
        // move returned.
        EXPECT_TRUE (said.contains ("could not move " + earlier().getFullPathName())) << said;
        EXPECT_TRUE (said.contains (move.problem)) << said;
        EXPECT_EQ (differences (before, snapshot (earlier(), true)), "");
        EXPECT_FALSE (standard().exists());
        EXPECT_FALSE (DataFolder::copyInProgressFolder (standard()).exists());
        // After a failed move this run keeps using the earlier folder.
        EXPECT_EQ (DataFolder::get(), earlier()) << "this run uses the earlier folder";
    }
}

// The real thing: the new folder on a tmpfs of the test's own, mounted in a mount namespace
// that only the thread doing the move sees (and that goes with it).
TEST_F (DataFolderMove, ATmpfsIsAnotherFileSystem)
{
    // Creating a mount namespace and mounting need root; without it the test fails here rather
    // than running half set up.
    ASSERT_EQ (::geteuid(), 0u) << "mounting a tmpfs in a mount namespace of the test's own needs root";
    struct Case
    {
        const char* size;
        Outcome expected;
    };
    // A big file that does not fit into the small tmpfs.
    ASSERT_TRUE (earlier().getChildFile ("Presets/Large.bin").replaceWithText (juce::String::repeatedString ("x", 600 * 1024)));
    // 256k is too small for the 600 KiB file, so the copy runs out of space; 64m is large enough
    // for it.
    for (const auto c : {Case{"256k", Outcome::failed}, Case{"64m", Outcome::copied}})
    {
        SCOPED_TRACE (c.size);
        DataFolder::setForThisRun ({});
        const auto mountPoint = fresh.home.getChildFile ("mounted");
        ASSERT_TRUE (mountPoint.createDirectory());
        FreshHome::setConfigHome (mountPoint.getChildFile ("config").getFullPathName());
        // Folder times are compared only in the failing case, where the earlier tree must stay
        // untouched.
        const auto before = snapshot (earlier(), c.expected == Outcome::failed);

        std::thread inNamespace (
            [&]
            {
                // The new mount namespace belongs to this thread only, so the tmpfs goes away when
                // the thread ends. An ASSERT in the lambda only leaves the lambda.
                ASSERT_EQ (::unshare (CLONE_NEWNS), 0) << std::strerror (errno);
                // Makes every mount private, so the tmpfs is never propagated back into the test
                // process's own namespace.
                ASSERT_EQ (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror (errno);
                const auto options = juce::String ("size=") + c.size;
                ASSERT_EQ (::mount ("partivox-test", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()),
                           0)
                    << std::strerror (errno);

                testing::internal::CaptureStderr();
                // Calls the move without a rename override, so EXDEV comes from the real kernel.
                const auto move = DataFolder::moveFromEarlierPlace();
                const auto said = juce::String (testing::internal::GetCapturedStderr());
                EXPECT_EQ (move.outcome, c.expected) << move.problem;
                if (c.expected == Outcome::copied)
                {
                    EXPECT_EQ (differences (before, snapshot (standard())), "");
                    EXPECT_FALSE (earlier().exists());
                }
                else
                {
                    // The copy failed on disk space, and the message says so instead of a generic
                    // failure.
                    EXPECT_TRUE (move.problem.contains ("No space left")) << move.problem;
                    EXPECT_TRUE (said.contains (move.problem)) << said;
                    EXPECT_EQ (differences (before, snapshot (earlier(), true)), "");
                    EXPECT_FALSE (standard().exists());
                    EXPECT_FALSE (DataFolder::copyInProgressFolder (standard()).exists());
                }
            });
        inNamespace.join();
    }
}
