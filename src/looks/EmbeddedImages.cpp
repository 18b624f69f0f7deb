/*
 * Maps each image id to its compiled-in SVG bytes through a table kept in id order. It parses an
 * image into a drawable the first time that image is asked for, and draws images scaled into a
 * box. A lazily created singleton cache holds the parsed drawables, indexed by the id's numeric
 * value, and get reaches it only on the message thread. drawFitted fits the artwork's view box
 * rather than its shapes' bounds, so each image keeps its margins when scaled.
 */
#include "looks/EmbeddedImages.h"

#include "PartivoxBinaryData.h"

namespace
{
// One row of the image table: the id it answers, the resource's name as text, the address of the
// binary-data pointer, and the byte count.
struct Resource
{
    EmbeddedImages::Id id;
    const char* name;
    const char* const* data; // the binary-data pointers are not constants, their addresses are
    int size;
};

// #resource turns the symbol into the name string, and resource##Size pastes together the matching
// size symbol.
#define PARTIVOX_IMAGE(id, resource) { EmbeddedImages::Id::id, #resource, &PartivoxBinaryData::resource, PartivoxBinaryData::resource##Size }

// Listed in the order of EmbeddedImages::Id, so an id's index finds its resource.
constexpr std::array<Resource, EmbeddedImages::allIds.size()> resources { {
    PARTIVOX_IMAGE (checkbox, Checkbox_svg),
    PARTIVOX_IMAGE (checkboxSelectedGreen, CheckboxSelected_Green_svg),
    PARTIVOX_IMAGE (checkboxSelected, CheckboxSelected_svg),
    PARTIVOX_IMAGE (checkboxDisabled, CheckboxDisabled_svg),
    PARTIVOX_IMAGE (radioButtonOff, RadioButtonOff_svg),
    PARTIVOX_IMAGE (radioButtonOn, RadioButtonOn_svg),
    PARTIVOX_IMAGE (iconDropdownArrow, IconDropdownArrow_svg),
    PARTIVOX_IMAGE (iconBypassOff, IconBypassOff_svg),
    PARTIVOX_IMAGE (iconBypassOn, IconBypassOn_svg),
    PARTIVOX_IMAGE (iconPower, IconPower_svg),
    PARTIVOX_IMAGE (iconSettings, IconSettings_svg),
    PARTIVOX_IMAGE (remoteAppBadge, RemoteAppBadge_svg),
    PARTIVOX_IMAGE (iconDelete, IconDelete_svg),
    PARTIVOX_IMAGE (iconDropdownArrows, IconDropdownArrows_svg),
    PARTIVOX_IMAGE (iconPopoverClose, IconPopoverClose_svg),
    PARTIVOX_IMAGE (iconTransposeMinus, IconTransposeMinus_svg),
    PARTIVOX_IMAGE (iconTransposePlus, IconTransposePlus_svg),
    PARTIVOX_IMAGE (remoteHelpText, remote_help_text_svg),
} };

#undef PARTIVOX_IMAGE

// Checked at compile time: each row's id must equal allIds at the same position, and its numeric
// value must equal the row index. Indexing by static_cast<size_t>(id) depends on this, so
// reordering the enum or the table without the other stops the build.
constexpr bool resourcesFollowIdOrder()
{
    for (size_t i = 0; i < resources.size(); ++i)
        if (resources[i].id != EmbeddedImages::allIds[i] || static_cast<size_t> (resources[i].id) != i)
            return false;
    return true;
}
static_assert (resourcesFollowIdOrder(), "the resource table must follow the order of EmbeddedImages::Id");

/** The parsed drawables, deleted with the framework's other shut-down objects so that
    no component outlives the message manager. */
class ImageCache : public juce::DeletedAtShutdown
{
public:
    ImageCache() = default;
    // Clearing the singleton pointer here keeps getInstance from handing out a cache that has
    // already been deleted.
    ~ImageCache() override { clearSingletonInstance(); }

    // Each id is parsed at most once; parsed is set before parsing, so an image whose XML or SVG
    // fails is never retried and keeps returning nullptr.
    const juce::Drawable* get (EmbeddedImages::Id id)
    {
        const auto index = static_cast<size_t> (id);
        if (! parsed[index])
        {
            parsed[index] = true;
            const auto& resource = resources[index];
            // *resource.data follows the stored address to the bytes, and the size bounds how many
            // of them are read.
            if (auto xml = juce::parseXML (juce::String::fromUTF8 (*resource.data, resource.size)))
                drawables[index] = juce::Drawable::createFromSVG (*xml);
        }
        return drawables[index].get();
    }

    // The true argument stops getInstance from building a new cache once shut-down has deleted
    // this one.
    JUCE_DECLARE_SINGLETON_SINGLETHREADED (ImageCache, true)

private:
    std::array<std::unique_ptr<juce::Drawable>, resources.size()> drawables;
    std::array<bool, resources.size()> parsed {};

    JUCE_DECLARE_NON_COPYABLE (ImageCache)
};

JUCE_IMPLEMENT_SINGLETON (ImageCache)
} // namespace

// After shut-down, getInstance gives no cache, so every id yields nullptr.
const juce::Drawable* EmbeddedImages::get (Id id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto* cache = ImageCache::getInstance())
        return cache->get (id);
    return nullptr;
}

const char* EmbeddedImages::getResourceName (Id id)
{
    return resources[static_cast<size_t> (id)].name;
}

juce::Rectangle<float> EmbeddedImages::getArtworkArea (const juce::Drawable& drawable)
{
    // A parsed SVG is a composite whose content area is the document's view box; fitting
    // that rather than the shapes' own bounds keeps the artwork's margins.
    if (auto* composite = dynamic_cast<const juce::DrawableComposite*> (&drawable))
        return composite->getContentArea();
    return drawable.getDrawableBounds();
}

void EmbeddedImages::drawFitted (juce::Graphics& g, Id id, juce::Rectangle<float> box, float opacity)
{
    if (auto* drawable = get (id))
        drawFitted (g, *drawable, box, opacity);
}

void EmbeddedImages::drawFitted (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> box, float opacity)
{
    const auto area = getArtworkArea (drawable);
    // Nothing is drawn for an empty view box, an empty target or zero opacity.
    if (area.isEmpty() || box.isEmpty() || opacity <= 0.0f)
        return;
    // Centred placement scales both axes by the smaller ratio. For example, a 24 by 18 view box in
    // a 40 by 40 box scales by about 1.667 to 40 by 30, leaving 5 above and 5 below.
    drawable.draw (g, opacity, juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (area, box));
}
