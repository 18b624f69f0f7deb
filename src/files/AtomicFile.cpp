/*
 * Saves files by writing a uniquely named hidden temporary beside the target, flushing it, and
 * renaming it over the target, so readers see either the old or the complete new content. save()
 * does the work; the write() overloads only reduce its Result to a bool. isTemporaryName()
 * recognises the temporaries' names, so removeLeftovers() deletes only those.
 * moveWithoutReplacing() renames without overwriting, and SaveFailureReport reports a save's
 * failure once per distinct error message.
 */
#include "files/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int randomDigits = 16;

// Builds the random hex part of a temporary's name; isTemporaryName expects exactly randomDigits
// of these characters.
juce::String randomToken()
{
    juce::Random random; // seeded from the time and the system's random source
    juce::String token;
    for (int i = 0; i < randomDigits; ++i)
        token << juce::String::charToString ((juce::juce_wchar) "0123456789abcdef"[random.nextInt (16)]);
    return token;
}

// Loops because write() may accept fewer bytes than asked; an interrupted call is retried, and any
// other error stops with errno left set.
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

/** Makes the rename itself durable; a failure here does not undo a finished write. */
void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

// Example: ".a.<16 hex>.tmp" has length 23, so tokenStart is 3 and the dot before the token sits
// at index 2; tokenStart below 3 would leave no room for a target name.
bool AtomicFile::isTemporaryName (const juce::String& name)
{
    // "." + at least one character of the target's name + "." + token + ".tmp"
    const int tokenStart = name.length() - 4 - randomDigits;
    if (! name.startsWithChar ('.') || ! name.endsWith (".tmp") || tokenStart < 3 || name[tokenStart - 1] != '.')
        return false;
    return name.substring (tokenStart, tokenStart + randomDigits).containsOnly ("0123456789abcdef");
}

juce::Result AtomicFile::save (const juce::File& target, const void* data, size_t numBytes)
{
    const auto folder = target.getParentDirectory();
    const auto name = target.getFileName();
    const auto failure = [&target] (const juce::String& why) {
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + why);
    };
    if (name.isEmpty())
        return failure ("no file name");
    if (! folder.isDirectory())
        return failure ("its folder does not exist");
    if (target.isDirectory())
        return failure ("a folder of that name is in the way");

    juce::File temporary;
    int fd = -1;
    // A name that already exists (EEXIST) only means a collision, so a fresh token is tried, up to
    // 8 times; any other open error fails at once.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile ("." + name + "." + randomToken() + ".tmp");
        // O_EXCL: never write through a file or link that someone else put there.
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failure (std::strerror (errno));
    }
    if (fd < 0)
        return failure ("no temporary name was free");

    int error = 0;
    // Records only the first failure, so close still runs after a failed write or fsync without
    // hiding the original cause; a failure with errno 0 is reported as EIO.
    const auto note = [&error] (bool ok) {
        if (! ok && error == 0)
            error = errno != 0 ? errno : EIO;
    };
    note (writeAll (fd, static_cast<const char*> (data), numBytes));
    note (::fsync (fd) == 0);
    note (::close (fd) == 0);
    // The rename is the step that replaces the target, so it runs only when the whole content was
    // written and flushed.
    if (error == 0)
        note (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0);

    if (error != 0)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return failure (std::strerror (error));
    }

    syncFolder (folder);
    return juce::Result::ok();
}

juce::Result AtomicFile::save (const juce::File& target, const juce::String& content)
{
    const auto* utf8 = content.toRawUTF8();
    return save (target, utf8, std::strlen (utf8));
}

bool AtomicFile::write (const juce::File& target, const void* data, size_t numBytes)
{
    return save (target, data, numBytes).wasOk();
}

bool AtomicFile::write (const juce::File& target, const juce::MemoryBlock& content)
{
    return write (target, content.getData(), content.getSize());
}

bool AtomicFile::write (const juce::File& target, const juce::String& content)
{
    return save (target, content).wasOk();
}

int AtomicFile::removeLeftovers (const juce::File& folder)
{
    if (! folder.isDirectory())
        return 0;

    int removed = 0;
    // The wildcard also matches other hidden .tmp files; isTemporaryName keeps them from being
    // deleted.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, ".*.tmp",
                                                             juce::File::findFiles, juce::File::FollowSymlinks::noCycles))
    {
        const auto file = entry.getFile();
        if (isTemporaryName (file.getFileName()) && file.deleteFile())
            ++removed;
    }
    return removed;
}

bool AtomicFile::moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
#if JUCE_LINUX
    if (::renameat2 (AT_FDCWD, from.getFullPathName().toRawUTF8(), AT_FDCWD, to.getFullPathName().toRawUTF8(),
                     RENAME_NOREPLACE) == 0)
        return true;

    // Only a file system that cannot move without replacing gets the checked move below.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif

    // Without the flag, the target is checked and then moved, so a file appearing between the two
    // steps could still be replaced.
    if (to.exists())
        return false;

    return from.moveFileTo (to);
}

void SaveFailureReport::follow (const juce::Result& written)
{
    // The same message as the last one stays silent; a success clears the stored error, so a later
    // repeat of that failure is printed again.
    if (written.failed() && written.getErrorMessage() != lastError)
        std::cerr << "Partivox: " << subject << " not saved: " << written.getErrorMessage() << std::endl;
    lastError = written.failed() ? written.getErrorMessage() : juce::String();
}
