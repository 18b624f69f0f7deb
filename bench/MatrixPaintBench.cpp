// What painting the matrix page costs with the software renderer: the whole main window at
// 1440 x 1000 showing the matrix page with a factory preset loaded, against the same window
// with the matrix and the keyboard hidden (its bands and menus only), measured side by side
// in one run; and the repaint a lit key asks for (its own area) against the whole keyboard.
#include "app/MainComponent.h"
#include "ports/NonePortKit.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

/** The real main window without ports, update check or network announcements, on a home
    folder of its own. */
struct Page
{
    Page()
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("partivox-bench-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");

        MainComponent::Options o;
        o.core.makePortKit = [] { return std::make_unique<NonePortKit>(); };
        o.core.remote.port = 0;
        o.core.remote.bindAddress = "127.0.0.1";
        o.core.remote.makeAdvertiser = []
        {
            DiscoveryAdvertiser::Options a;
            a.listInterfaces = [] { return std::vector<DiscoveryAdvertiser::InterfaceAddress>{}; };
            return std::make_unique<DiscoveryAdvertiser> (a);
        };
        o.core.web.server.bindAddress = "127.0.0.1";
        o.core.web.portOverride = 0;
        o.updateSite = juce::URL();
        main = std::make_unique<MainComponent> (o);
        window.setContentNonOwned (main.get(), true);
        main->getCore().getSettings().set (SettingsModel::Value::zoom, 1.0);
        main->setSize (1440, 1000);
        const auto preset = PresetManager::getFactoryPresetsFolder().getChildFile ("3 voices & mel - full orch (example).xml");
        main->getCore().getPresets().loadPreset (preset.getFullPathName());
    }

    ~Page()
    {
        window.clearContentComponent();
        main.reset();
        home.deleteRecursively();
    }

    /** Paints the area of the window into the image, as the window's repaint would. */
    void paint (juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        main->paintEntireComponent (g, true);
    }

    juce::File home;
    juce::DocumentWindow window{"Partivox", juce::Colours::black, 0};
    std::unique_ptr<MainComponent> main;
};

/** Mean seconds per paint of an area, over n paints. */
double secondsPerPaint (Page& page, juce::Image& image, juce::Rectangle<int> area, int n)
{
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i)
        page.paint (image, area);
    return std::chrono::duration<double> (Clock::now() - start).count() / n;
}
} // namespace

// The whole matrix page, and beside it the same window without the matrix and the keyboard:
// "x_bare_window" says how many times that the page costs.
static void BM_PaintMatrixPage (benchmark::State& state)
{
    Page page;
    juce::Image image (juce::Image::ARGB, 1440, 1000, true, juce::SoftwareImageType());
    const auto whole = page.main->getLocalBounds();
    double pageSeconds = 0.0;
    int paints = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        page.paint (image, whole);
        pageSeconds += std::chrono::duration<double> (Clock::now() - start).count();
        ++paints;
    }

    page.main->getMatrixEditor().setVisible (false);
    page.main->getKeyboard().setVisible (false);
    const auto bare = secondsPerPaint (page, image, whole, juce::jmax (10, paints));
    state.counters["page_ms"] = 1000.0 * pageSeconds / paints;
    state.counters["bare_window_ms"] = 1000.0 * bare;
    state.counters["x_bare_window"] = (pageSeconds / paints) / bare;
}
BENCHMARK (BM_PaintMatrixPage)->Unit (benchmark::kMillisecond);

// A note-on repaints its key's area only: that area's paint against the whole keyboard's.
static void BM_PaintOneLitKey (benchmark::State& state)
{
    Page page;
    juce::Image image (juce::Image::ARGB, 1440, 1000, true, juce::SoftwareImageType());
    auto& keyboard = page.main->getKeyboard();
    page.main->getCore().getHeldNotes().processMessage (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    const auto keyArea = page.main->getLocalArea (&keyboard, keyboard.getKeyForNote (62)->getBounds());
    double keySeconds = 0.0;
    int paints = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        page.paint (image, keyArea);
        keySeconds += std::chrono::duration<double> (Clock::now() - start).count();
        ++paints;
    }
    const auto allKeys = secondsPerPaint (page, image, keyboard.getBounds(), juce::jmax (10, paints / 10));
    state.counters["key_us"] = 1.0e6 * keySeconds / paints;
    state.counters["whole_keyboard_us"] = 1.0e6 * allKeys;
    state.counters["x_whole_keyboard"] = (keySeconds / paints) / allKeys;
}
BENCHMARK (BM_PaintOneLitKey)->Unit (benchmark::kMicrosecond);
