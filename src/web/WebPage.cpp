/*
 * Maps each served path to a resource built into the program and its content type. find() looks
 * the path up in a fixed table and fetches the bytes; paths() lists the table's paths in table
 * order.
 */
#include "web/WebPage.h"

#include "PartivoxWebAssets.h"

namespace
{
struct Entry
{
    const char* path;
    const char* resource;
    const char* contentType;
};

const Entry entries[] = {
    {"/", "index_html", "text/html; charset=utf-8"},
    {"/remote.css", "remote_css", "text/css; charset=utf-8"},
    {"/remote.js", "remote_js", "text/javascript; charset=utf-8"},
    {"/icon.svg", "icon_svg", "image/svg+xml"},
};
} // namespace

std::optional<WebPage::Asset> WebPage::find (const std::string& path)
{
    for (const auto& e : entries)
    {
        if (path != e.path)
            continue;
        int size = 0;
        const auto* data = PartivoxWebAssets::getNamedResource (e.resource, size);
        // An entry whose resource is missing from the built-in set answers like an unknown path.
        if (data == nullptr)
            return std::nullopt;
        return Asset{data, (size_t) size, e.contentType};
    }
    return std::nullopt;
}

juce::StringArray WebPage::paths()
{
    juce::StringArray result;
    for (const auto& e : entries)
        result.add (e.path);
    return result;
}
