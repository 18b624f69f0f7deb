#include "files/DataFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* folderName = "Partivox";

juce::File& folderOfThisRun()
{
    static juce::File folder;
    return folder;
}

std::string pathOf (const juce::File& f)
{
    return f.getFullPathName().toStdString();
}

juce::String reason()
{
    return std::strerror (errno);
}

juce::String failedTo (const juce::String& what, const std::string& path)
{
    return "cannot " + what + " " + juce::String (path) + ": " + reason();
}

/** A rename that never replaces what is at the target, so a folder that appeared there in
    the meantime is never overwritten or merged into. */
int renameWithoutReplacing (const char* from, const char* to)
{
#if JUCE_LINUX
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    // A file system that cannot rename without replacing: the check and the rename are two
    // steps, and a folder is only ever renamed over an empty one.
    struct stat st;
    if (::lstat (to, &st) == 0)
    {
        errno = EEXIST;
        return -1;
    }
    return std::rename (from, to);
}

void syncFolder (const std::string& path)
{
    const int fd = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= (size_t) written;
    }
    return true;
}

bool copyFile (const std::string& from, const std::string& to, const struct stat& st, juce::String& problem)
{
    const int in = ::open (from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
    {
        problem = failedTo ("read", from);
        return false;
    }
    const int out = ::open (to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
    {
        problem = failedTo ("create", to);
        ::close (in);
        return false;
    }

    bool ok = true;
    char buffer[65536];
    for (;;)
    {
        const auto got = ::read (in, buffer, sizeof (buffer));
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            problem = failedTo ("read", from);
            ok = false;
            break;
        }
        if (!writeAll (out, buffer, (size_t) got))
        {
            problem = failedTo ("write", to);
            ok = false;
            break;
        }
    }

    // The copy keeps the permissions and the modification time of the original.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok && (::fchmod (out, st.st_mode & 07777) != 0 || ::futimens (out, times) != 0))
    {
        problem = failedTo ("keep the permissions and times of", to);
        ok = false;
    }
    if (ok && ::fsync (out) != 0)
    {
        problem = failedTo ("write", to);
        ok = false;
    }
    if (::close (out) != 0 && ok)
    {
        problem = failedTo ("write", to);
        ok = false;
    }
    ::close (in);
    return ok;
}

bool copyLink (const std::string& from, const std::string& to, const struct stat& st, juce::String& problem)
{
    std::string target ((size_t) st.st_size + 1, '\0');
    const auto length = ::readlink (from.c_str(), target.data(), target.size());
    if (length < 0 || (size_t) length >= target.size())
    {
        problem =
            length < 0 ? failedTo ("read the link", from) : "the link " + juce::String (from) + " changed while it was copied";
        return false;
    }
    target.resize ((size_t) length);
    if (::symlink (target.c_str(), to.c_str()) != 0)
    {
        problem = failedTo ("create the link", to);
        return false;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat (AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW); // a link's time is a nicety
    return true;
}

/** Copies one entry and everything below it. Links are copied as links, never followed;
    anything that is not a file, a folder or a link stops the copy, since the copy would not
    be complete without it. */
bool copyEntry (const std::string& from, const std::string& to, juce::String& problem)
{
    struct stat st;
    if (::lstat (from.c_str(), &st) != 0)
    {
        problem = failedTo ("read", from);
        return false;
    }
    if (S_ISREG (st.st_mode))
        return copyFile (from, to, st, problem);
    if (S_ISLNK (st.st_mode))
        return copyLink (from, to, st, problem);
    if (!S_ISDIR (st.st_mode))
    {
        problem = "cannot copy " + juce::String (from) + ": it is not a file, a folder or a link";
        return false;
    }

    if (::mkdir (to.c_str(), 0700) != 0)
    {
        problem = failedTo ("create", to);
        return false;
    }
    DIR* dir = ::opendir (from.c_str());
    if (dir == nullptr)
    {
        problem = failedTo ("read", from);
        return false;
    }
    bool ok = true;
    for (;;)
    {
        errno = 0;
        const auto* entry = ::readdir (dir);
        if (entry == nullptr)
        {
            if (errno != 0)
            {
                problem = failedTo ("read", from);
                ok = false;
            }
            break;
        }
        const std::string name (entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (!copyEntry (from + "/" + name, to + "/" + name, problem))
        {
            ok = false;
            break;
        }
    }
    ::closedir (dir);
    if (!ok)
        return false;

    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::chmod (to.c_str(), st.st_mode & 07777) != 0 || ::utimensat (AT_FDCWD, to.c_str(), times, 0) != 0)
    {
        problem = failedTo ("keep the permissions and times of", to);
        return false;
    }
    syncFolder (to);
    return true;
}

/** Creates a folder and any missing parents, as the base-directory rules ask: readable by
    the user alone. */
bool makeFolders (const juce::File& folder, juce::String& problem)
{
    if (folder.isDirectory())
        return true;
    const auto parent = folder.getParentDirectory();
    if (parent != folder && !makeFolders (parent, problem))
        return false;
    const auto path = pathOf (folder);
    if (::mkdir (path.c_str(), 0700) == 0 || (errno == EEXIST && folder.isDirectory()))
        return true;
    problem = errno == EEXIST ? "cannot create " + juce::String (path) + ": something that is not a folder is there"
                              : failedTo ("create", path);
    return false;
}

bool existsOrIsLink (const juce::File& f)
{
    return f.exists() || f.isSymbolicLink();
}
} // namespace

juce::File DataFolder::get()
{
    const auto& chosen = folderOfThisRun();
    return chosen != juce::File() ? chosen : standardPlace();
}

juce::File DataFolder::standardPlace()
{
#if JUCE_LINUX || JUCE_BSD
    // A relative value (also one starting with "~", which no shell expands here) is to be
    // ignored, as the base-directory rules say.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = configHome.startsWithChar ('/')
                          ? juce::File (configHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    return base.getChildFile (folderName);
#else
    return earlierPlace();
#endif
}

juce::File DataFolder::earlierPlace()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Orvella")
        .getChildFile (folderName);
}

void DataFolder::setForThisRun (const juce::File& folder)
{
    folderOfThisRun() = folder;
}

juce::File DataFolder::copyInProgressFolder (const juce::File& to)
{
    return to.getSiblingFile ("." + to.getFileName() + ".moving");
}

DataFolder::Move DataFolder::moveFolder (const juce::File& from, const juce::File& to, const AdjustMovedFiles& adjust,
                                         RenameFolder renameFolder)
{
    Move result;
    const auto fail = [&result] (const juce::String& why)
    {
        result.outcome = Move::Outcome::failed;
        result.problem = why;
        return result;
    };
    if (renameFolder == nullptr)
        renameFolder = renameWithoutReplacing;

    const auto source = pathOf (from);
    const auto target = pathOf (to);
    const auto parent = to.getParentDirectory();
    juce::String problem;
    if (!makeFolders (parent, problem))
        return fail (problem);

    if (renameFolder (source.c_str(), target.c_str()) == 0)
    {
        if (adjust == nullptr || adjust (to, from, to))
        {
            result.outcome = Move::Outcome::renamed;
            return result;
        }
        if (renameWithoutReplacing (target.c_str(), source.c_str()) == 0)
            return fail ("the moved files could not be adjusted to the new place");
        // The files are complete in the new place; only their paths to the old one stayed.
        result.outcome = Move::Outcome::renamed;
        result.problem = "the moved files could not be adjusted to the new place, and moving them back failed: " + reason();
        return result;
    }
    if (errno != EXDEV)
        return fail (reason());

    // Another file system: a complete copy, built beside the new folder and renamed into
    // place in one step, so the new folder never exists half-filled. Only then does the
    // earlier folder go.
    const auto building = copyInProgressFolder (to);
    if (existsOrIsLink (building) && !building.deleteRecursively())
        return fail ("cannot remove the unfinished copy " + building.getFullPathName());

    bool ok = copyEntry (source, pathOf (building), problem);
    if (ok && adjust != nullptr && !adjust (building, from, to))
    {
        ok = false;
        problem = "the copied files could not be adjusted to the new place";
    }
    if (ok && renameWithoutReplacing (pathOf (building).c_str(), target.c_str()) != 0)
    {
        ok = false;
        problem = failedTo ("put the copy in place at", target);
    }
    if (!ok)
    {
        building.deleteRecursively();
        return fail (problem);
    }
    syncFolder (pathOf (parent));

    result.outcome = Move::Outcome::copied;
    if (!from.deleteRecursively())
        result.problem = "the copy in " + to.getFullPathName() + " is complete, but " + from.getFullPathName() +
                         " could not be removed entirely";
    return result;
}

DataFolder::Move DataFolder::moveFromEarlierPlace (const AdjustMovedFiles& adjust, RenameFolder renameFolder)
{
    const auto from = earlierPlace();
    const auto to = standardPlace();
    const auto nothingToMove = [&] { return from == to || existsOrIsLink (to) || !from.isDirectory(); };
    if (nothingToMove())
        return {};

    // Two copies of the program may start at once: the second waits here until the first
    // has moved the folder, and then finds nothing to move.
    const int lock = ::open (pathOf (from).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock >= 0)
        ::flock (lock, LOCK_EX);
    Move result;
    if (!nothingToMove())
        result = moveFolder (from, to, adjust, renameFolder);
    if (lock >= 0)
        ::close (lock);

    if (result.outcome == Move::Outcome::failed)
    {
        setForThisRun (from);
        std::fprintf (stderr, "Partivox: could not move %s to %s: %s. This run keeps its files in %s.\n",
                      from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8(), result.problem.toRawUTF8(),
                      from.getFullPathName().toRawUTF8());
        return result;
    }
    if (result.problem.isNotEmpty())
        std::fprintf (stderr, "Partivox: moved %s to %s, but %s.\n", from.getFullPathName().toRawUTF8(),
                      to.getFullPathName().toRawUTF8(), result.problem.toRawUTF8());

    if (result.outcome != Move::Outcome::nothingToMove)
    {
        // The folders above the earlier place were made only for it; they go when empty.
        const auto maker = from.getParentDirectory();
        if (::rmdir (pathOf (maker).c_str()) == 0)
            ::rmdir (pathOf (maker.getParentDirectory()).c_str());
    }
    return result;
}
