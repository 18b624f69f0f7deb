// What the perform page costs the message thread: drawing the whole page of twenty slots
// against drawing the two slots a selection change repaints, and one step of a swipe (the
// strip moved and the grid drawn again). A frame at 60 Hz leaves 16.7 ms for all of it.
#include "matrix/MatrixModel.h"
#include "perform/PerformPage.h"
#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"

#include <benchmark/benchmark.h>

namespace
{
/** The page at the size the main window gives it at its first start on a 1440 x 1000
    display, with a preset on every slot of page 1 and one of them selected. */
struct PageBench
{
    PageBench()
    {
        folder.createDirectory();
        slots.services.loadPreset = [] (const juce::File&) { return true; };
        slots.services.readSummary = [] (const juce::File& f) { return PresetManager::readSummary (f); };
        MatrixModel m;
        m.clear();
        m.setNumActiveVoices (4);
        for (int r = 0; r < 4; ++r)
            m.setInstrumentName (r, "Instrument " + juce::String (r + 1));
        for (int i = 0; i < QuickLoadSlots::slotsPerPage; ++i)
        {
            const auto file = folder.getChildFile ("Preset " + juce::String (i + 1) + ".xml");
            file.replaceWithText (
                PresetDocument::toXmlText (PresetDocument::saveStateToTree (m, file.getFileNameWithoutExtension())));
            slots.getSlot (i).setPresetFile (file);
        }
        slots.requestLoad (5);
        page.setBounds (0, 0, 1200, 596);
    }

    ~PageBench() { folder.deleteRecursively(); }

    /** Draws what lies in `area` of the page, as the window does for a repaint of it. */
    void draw (juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        page.paintEntireComponent (g, true);
    }

    juce::Rectangle<int> slotArea (int index) { return page.getGeometry().slotOnPage (index, 0); }

    juce::File folder = juce::File::createTempFile ("perform-bench");
    HeldNotes keys;
    QuickLoadSlots slots{keys};
    PerformPage page{slots};
    juce::Image image{juce::Image::ARGB, 1200, 596, true};
};
} // namespace

static void BM_PerformPageDrawWholePage (benchmark::State& state)
{
    PageBench bench;
    for (auto _ : state)
        bench.draw (bench.page.getLocalBounds());
}
BENCHMARK (BM_PerformPageDrawWholePage)->Unit (benchmark::kMicrosecond);

static void BM_PerformPageDrawSelectionChange (benchmark::State& state)
{
    PageBench bench;
    for (auto _ : state)
    {
        bench.draw (bench.slotArea (5));
        bench.draw (bench.slotArea (6));
    }
}
BENCHMARK (BM_PerformPageDrawSelectionChange)->Unit (benchmark::kMicrosecond);

static void BM_PerformPageSwipeStep (benchmark::State& state)
{
    PageBench bench;
    auto& slot = bench.page.getSlotView (0);
    int offset = 0;
    for (auto _ : state)
    {
        offset = (offset - 7) % 400;
        slot.onSwipe (offset);
        bench.draw (bench.page.getGeometry().grid);
    }
    slot.onSwipeEnd();
}
BENCHMARK (BM_PerformPageSwipeStep)->Unit (benchmark::kMicrosecond);
