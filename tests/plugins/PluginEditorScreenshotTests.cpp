/*
 * Renders each of the three plugin editors to an image and checks the result by counting pixels of
 * palette colours, saving the image as a screenshot when asked. The plugins are first given
 * parameter values so the editors have content to draw. These are a negative transposition, a
 * twelve-step repeater with one step off, and trigger rows both on and off.
 */
#include "PluginRig.h"
#include "TestSupport.h"
#include "looks/Palette.h"
#include "plugins/OnLoadEditor.h"
#include "plugins/RepeaterEditor.h"
#include "plugins/TransposerEditor.h"

using namespace partivox::test;

namespace
{
// Counts pixels exactly equal to the colour, alpha included, so blended edge pixels do not count.
int countPixels (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y) == colour ? 1 : 0;
    return n;
}

// Counts pixels with all three channels above 230, as a rough measure of light caption text.
int countWhitish (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230 ? 1 : 0;
        }
    return n;
}

} // namespace

TEST (PluginEditorScreenshots, EditorsRenderTheirParts)
{
    ManualEngineClock clock;
    TickScheduler scheduler (clock, false);
    DelayedMessageQueue timer (scheduler);

    Transposer transposer (0);
    transposer.setParams ({ { "CurrentTransposition", "-12" } });

    RepeaterPattern repeater (0, 120, timer);
    {
        // Parameters apply by position. That is why the eight values after the steps are all named
        // "x".
        ParamList p { { "BPM", "96" }, { "NumSteps", "12" } };
        for (int i = 0; i < 12; ++i)
        {
            p.emplace_back ("Step_" + juce::String (i) + "_State", i == 5 ? "0" : "1");
            // Velocities rise from 0.2 by 0.06 per step and reach 0.86 at step 11, so the bars
            // differ in height.
            p.emplace_back ("Step_" + juce::String (i) + "_Velocity", juce::String (0.2 + 0.06 * i));
        }
        for (auto v : { "8", "3", "0.6", "0", "1", "1", "1", "20" })
            p.emplace_back ("x", v);
        repeater.setParams (p);
    }

    OnLoadTrigger onLoad (0, timer);
    {
        ParamList p;
        const char* rows[][5] = { { "1", "0", "48", "99", "Legato" }, { "1", "1", "31", "126", "Mod wheel" }, { "0", "0", "50", "63", "(Name)" } };
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 5; ++k)
                p.emplace_back ("v", rows[juce::jmin (r, 2)][k]);
        onLoad.setParams (p);
    }

    TransposerEditor transposerEditor (transposer);
    RepeaterEditor repeaterEditor (repeater);
    OnLoadEditor onLoadEditor (onLoad);

    struct Shot
    {
        PluginEditor& editor;
        int height;
        const char* file;
        int minimumAccent; // pixels of the accent colour the editor must show
    };
    // The Transposer asks for no accent pixels, so its accent check passes whatever it draws.
    const Shot shots[] = {
        { transposerEditor, 240, "plugin-transposer.png", 0 },
        { repeaterEditor, 520, "plugin-repeater.png", 5000 },
        { onLoadEditor, 440, "plugin-onload.png", 500 },
    };

    for (const auto& shot : shots)
    {
        SCOPED_TRACE (shot.file);
        // At the size the plugin container gives it for that height.
        shot.editor.setSize (juce::roundToInt (shot.editor.widthPerHeight * (float) shot.height), shot.height);
        shot.editor.setVisible (true);
        const auto image = shot.editor.createComponentSnapshot (shot.editor.getLocalBounds(), true, 1.0f);
        ASSERT_TRUE (image.isValid());

        // The editor's own rounded background, its value panels and captions.
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, 3), juce::Colour (Palette::pluginBackground));
        EXPECT_GT (countPixels (image, juce::Colour (Palette::pluginPanel)), 1000);
        EXPECT_GT (countWhitish (image), 300);
        EXPECT_GE (countPixels (image, Palette::accent), shot.minimumAccent);
        partivox::test::saveScreenshotIfAsked (image, shot.file);
    }
}
