/*
 * Keeps the one palette in a pointer guarded by a mutex: getInstance builds it on first use, the
 * destructor clears it and marks it deleted so no second one is built, and fontAtHeight hands out
 * the shared embedded fonts at the height asked for.
 */
#include "app/TonoraColour.h"

#include "PartivoxBinaryData.h"

namespace
{
std::mutex paletteLock;
TonoraColour* palette = nullptr;
// Once set it stays true for the rest of the process, so later requests get nullptr.
bool paletteDeleted = false;

juce::Font makeFont (const char* data, int size)
{
    // An embedded font that fails to load leaves the default font in its place.
    if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
        return juce::Font (typeface);
    return {};
}
} // namespace

TonoraColour::TonoraColour()
    : regularFont (makeFont (PartivoxBinaryData::LiberationSansRegular_ttf, PartivoxBinaryData::LiberationSansRegular_ttfSize)),
      boldFont (makeFont (PartivoxBinaryData::LiberationSansBold_ttf, PartivoxBinaryData::LiberationSansBold_ttfSize))
{
}

TonoraColour::~TonoraColour()
{
    const std::lock_guard<std::mutex> lock (paletteLock);
    // Only the palette the pointer holds clears it and marks the deletion.
    if (palette == this)
    {
        palette = nullptr;
        paletteDeleted = true;
    }
}

TonoraColour* TonoraColour::getInstance()
{
    const std::lock_guard<std::mutex> lock (paletteLock);
    if (palette == nullptr && ! paletteDeleted)
        palette = new TonoraColour();
    return palette;
}

bool TonoraColour::hasBeenDeleted()
{
    const std::lock_guard<std::mutex> lock (paletteLock);
    return paletteDeleted;
}

juce::Font TonoraColour::fontAtHeight (bool bold, float height)
{
    // A zero or negative height becomes 0.1.
    const auto clamped = juce::jlimit (0.1f, 10000.0f, height);
    if (auto* p = getInstance())
    {
        auto& font = bold ? p->boldFont : p->regularFont;
        // The height is set on the shared font itself and stays until the next call sets another.
        font.setHeight (clamped);
        return font;
    }
    return juce::Font (clamped);
}
