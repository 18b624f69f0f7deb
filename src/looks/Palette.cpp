/*
 * Loads the two embedded typefaces once into a holder that is deleted at shut-down, and hands out
 * fonts built from them. A static mutex guards the holder pointer and a released flag. Once the
 * holder is deleted, by shut-down or by releaseNow, get returns nullptr for the rest of the run,
 * and fontAt falls back to the framework's default font at the clamped height.
 */
#include "looks/Palette.h"

#include "PartivoxBinaryData.h"

namespace
{
/** Holds the typefaces once they are loaded; released with the framework's other
    shut-down objects, and never loaded a second time in one run. */
class EmbeddedTypefaces : public juce::DeletedAtShutdown
{
public:
    ~EmbeddedTypefaces() override
    {
        // The pointer is cleared only if it still refers to this holder, and released is set so
        // that get never builds another.
        const std::lock_guard<std::mutex> lock (instanceLock);
        if (instance == this)
        {
            instance = nullptr;
            released = true;
        }
    }

    static EmbeddedTypefaces* get()
    {
        const std::lock_guard<std::mutex> lock (instanceLock);
        if (instance == nullptr && ! released)
            instance = new EmbeddedTypefaces();
        return instance;
    }

    static void releaseNow()
    {
        EmbeddedTypefaces* toDelete = nullptr;
        {
            const std::lock_guard<std::mutex> lock (instanceLock);
            toDelete = instance;
            released = true;
        }
        // The delete happens outside the lock because the destructor takes the same mutex; the
        // destructor is also what nulls instance.
        delete toDelete;
    }

    static bool wasReleased()
    {
        const std::lock_guard<std::mutex> lock (instanceLock);
        return released;
    }

    // These members initialise during construction, so both typefaces load inside get while it
    // holds the lock, on the first call only.
    const juce::Typeface::Ptr regular = load (PartivoxBinaryData::LiberationSansRegular_ttf,
                                              PartivoxBinaryData::LiberationSansRegular_ttfSize);
    const juce::Typeface::Ptr bold = load (PartivoxBinaryData::LiberationSansBold_ttf,
                                           PartivoxBinaryData::LiberationSansBold_ttfSize);

private:
    EmbeddedTypefaces() = default;

    static juce::Typeface::Ptr load (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    static inline std::mutex instanceLock;
    static inline EmbeddedTypefaces* instance = nullptr;
    static inline bool released = false;
};

// which selects the regular or bold member through a pointer-to-member. A null typeface also falls
// back to the default font, and a height of 0 becomes 0.1.
juce::Font fontAt (const juce::Typeface::Ptr EmbeddedTypefaces::*which, float height)
{
    const auto clamped = juce::jlimit (0.1f, 10000.0f, height);
    if (auto* typefaces = EmbeddedTypefaces::get())
        if (auto typeface = typefaces->*which)
            return juce::Font (typeface).withHeight (clamped);
    return juce::Font (clamped);
}
} // namespace

namespace Fonts
{
juce::Font regular (float height) { return fontAt (&EmbeddedTypefaces::regular, height); }
juce::Font bold (float height) { return fontAt (&EmbeddedTypefaces::bold, height); }
void release() { EmbeddedTypefaces::releaseNow(); }
bool haveBeenReleased() { return EmbeddedTypefaces::wasReleased(); }
} // namespace Fonts
