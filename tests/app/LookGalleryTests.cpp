#include <gtest/gtest.h>

#include "app/LookGallery.h"
#include "app/TonoraColour.h"

#include <set>

TEST (LookGallery, RendersToPng)
{
    LookGallery gallery;
    const auto image = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (image.isValid());

    // The sheet must actually show the theme: many colours, and every split colour somewhere.
    std::set<juce::uint32> colours;
    int accent = 0, low = 0;
    const auto* palette = TonoraColour::getInstance();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            colours.insert (c.getARGB());
            accent += c == palette->accent ? 1 : 0;
            low += c == palette->low ? 1 : 0;
        }
    EXPECT_GT (colours.size(), 100u);
    EXPECT_GT (accent, 500);
    EXPECT_GT (low, 100) << "the matrix port box of the low group is missing";

    const auto* dir = std::getenv ("PARTIVOX_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == 0)
        return;

    // The folder is the developer's choice; the file name inside it is fixed.
    ASSERT_TRUE (juce::File::isAbsolutePath (dir)) << "PARTIVOX_SCREENSHOT_DIR must be an absolute path";
    const juce::File folder (dir);
    ASSERT_TRUE (folder.isDirectory() || folder.createDirectory().wasOk());

    const auto target = folder.getChildFile ("looks-gallery.png");
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    ASSERT_TRUE (temporary.overwriteTargetFileWithTemporary());
}
