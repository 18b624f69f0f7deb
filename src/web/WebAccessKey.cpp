#include "web/WebAccessKey.h"

#include "files/DataFolder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* fileName = "WebRemoteKey";
constexpr const char* hexDigits = "0123456789abcdef";

bool fillRandom (unsigned char* bytes, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const auto n = ::getrandom (bytes + done, size - done, 0);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += (size_t) n;
    }
    return true;
}

std::string toHex (const unsigned char* bytes, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; ++i)
    {
        text += hexDigits[bytes[i] >> 4];
        text += hexDigits[bytes[i] & 15];
    }
    return text;
}
} // namespace

juce::File WebAccessKey::defaultFile()
{
    return DataFolder::get().getChildFile (fileName);
}

bool WebAccessKey::isWellFormed (const juce::String& text)
{
    return text.length() == numDigits && text.containsOnly (hexDigits);
}

WebAccessKey WebAccessKey::makeRandom()
{
    unsigned char bytes[numDigits / 2];
    if (!fillRandom (bytes, sizeof (bytes)))
    {
        // getrandom() only fails on kernels older than 3.17; the framework's generator is
        // then the best there is, and it is said.
        std::fprintf (stderr, "Partivox: the system's random source failed; the web remote's key is weaker\n");
        auto& random = juce::Random::getSystemRandom();
        for (auto& b : bytes)
            b = (unsigned char) random.nextInt (256);
    }
    return WebAccessKey (toHex (bytes, sizeof (bytes)));
}

WebAccessKey WebAccessKey::loadOrCreate (const juce::File& file)
{
    if (file.existsAsFile() && file.getSize() < 1024)
    {
        const auto text = file.loadFileAsString().trim();
        if (isWellFormed (text))
        {
            // Kept secret even if someone widened the file's permissions.
            struct stat info
            {
            };
            if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 077) != 0)
                ::chmod (file.getFullPathName().toRawUTF8(), S_IRUSR | S_IWUSR);
            return WebAccessKey (text.toStdString());
        }
    }

    auto key = makeRandom();
    if (!store (file, key.getText()))
        std::fprintf (stderr, "Partivox: could not store the web remote's key in %s; it changes at the next start\n",
                      file.getFullPathName().toRawUTF8());
    return key;
}

bool WebAccessKey::store (const juce::File& file, const std::string& key)
{
    const auto folder = file.getParentDirectory();
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return false;

    // AtomicFile makes its temporaries with the usual permissions; a secret must never be
    // readable by others, not even for a moment, so the temporary is private from its
    // creation. Its name follows AtomicFile's, so a leftover is removed at the next start.
    const auto token = makeRandom().getText().substr (0, 16);
    const auto temporary = folder.getChildFile ("." + file.getFileName() + "." + juce::String (token) + ".tmp");
    const auto fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;

    const auto text = key + "\n";
    const auto written = ::write (fd, text.data(), text.size());
    const bool ok = written == (ssize_t) text.size() && ::fsync (fd) == 0;
    ::close (fd);

    if (!ok || ::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}

bool WebAccessKey::matches (const char* candidate, size_t length) const noexcept
{
    if (key.empty())
        return false;

    // Every digit of the key is looked at, whatever the candidate holds.
    size_t difference = length ^ key.size();
    for (size_t i = 0; i < key.size(); ++i)
    {
        const auto c = i < length ? (unsigned char) candidate[i] : (unsigned char) 0;
        difference |= (size_t) (c ^ (unsigned char) key[i]);
    }
    return difference == 0;
}
