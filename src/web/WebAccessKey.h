#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The secret that every request to the browser remote must carry: 32 lowercase hex digits
    (128 random bits from the system's random source), made at the first start and kept in
    the data folder in a file only its owner may read.

    Anyone on the local network can reach the remote's port; only those who were shown the
    address with this key (on the computer's screen, as text or QR code) can use it. */
class WebAccessKey
{
public:
    static constexpr int numDigits = 32;

    /** "WebRemoteKey" in the data folder. */
    static juce::File defaultFile();

    /** The key kept in the file; when the file is missing or holds no key, a new key that is
        written there (mode 0600, atomically). A file readable by others is made private.
        When the key cannot be stored it is still returned and used for this run, and the
        problem is said on standard error. Message thread (file I/O). */
    static WebAccessKey loadOrCreate (const juce::File& file);

    /** A fresh key from the system's random source. */
    static WebAccessKey makeRandom();

    /** Whether the text is a well-formed key. */
    static bool isWellFormed (const juce::String& text);

    WebAccessKey() = default;
    explicit WebAccessKey (std::string keyText) : key (std::move (keyText)) {}

    /** Compares in a time that does not depend on where the texts differ, so that a client
        cannot find the key one digit at a time by timing answers. An empty key matches
        nothing. Any thread. */
    bool matches (const char* candidate, size_t length) const noexcept;
    bool matches (const std::string& candidate) const noexcept { return matches (candidate.data(), candidate.size()); }

    const std::string& getText() const noexcept { return key; }
    bool isValid() const noexcept { return key.size() == (size_t) numDigits; }

private:
    /** Writes the key to a private temporary beside the file and renames it over the file. */
    static bool store (const juce::File& file, const std::string& key);

    std::string key;
};
