#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The remote's page and its assets, built into the program (nothing comes from the
    internet: a stage network often has none). Any thread; the data is constant. */
class WebPage
{
public:
    struct Asset
    {
        const char* data = nullptr;
        size_t size = 0;
        const char* contentType = "";
    };

    /** The asset served at a path ("/" is the page itself); nothing for any other path. */
    static std::optional<Asset> find (const std::string& path);

    /** Every path that find() knows. */
    static juce::StringArray paths();
};
