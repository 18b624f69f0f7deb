/*
 * Tests how GlobalSettingsStore saves and reads the browser remote's switch and port. StoreRig
 * feeds the store fixed values through its hooks and records each setWebRemote call. A save
 * therefore writes what on and port hold, and a load or apply shows in applied what was read. The
 * second test feeds files from which the element or its attributes are absent.
 */
#include "TestSupport.h"
#include "presets/GlobalSaveIds.h"
#include "presets/GlobalSettingsStore.h"

#include <gtest/gtest.h>

namespace
{
/** A settings store whose only hooks are the browser remote's. */
struct StoreRig
{
    StoreRig()
    {
        // The display area is a fixed 1600 by 900; the other three hooks read or record the
        // remote's state held in this rig.
        hooks.getDisplayArea = [] { return juce::Rectangle<int> (0, 0, 1600, 900); };
        hooks.isWebRemoteOn = [this] { return on; };
        hooks.getWebRemotePort = [this] { return port; };
        hooks.setWebRemote = [this] (bool o, int p) { applied.push_back ({o, p}); };
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text) { return juce::parseXML (text); }

    SettingsModel settings;
    InputDeviceListModel inputs;
    GlobalSettingsStore::Hooks hooks;
    bool on = true;
    int port = 45455;
    std::vector<std::pair<bool, int>> applied;
};
} // namespace

TEST (WebRemoteSettings, TheSwitchAndPortAreKeptInAnElementOfTheirOwn)
{
    StoreRig rig;
    GlobalSettingsStore store (rig.settings, rig.inputs, rig.hooks);
    rig.on = false;
    rig.port = 45460;
    store.save();

    // The file the save just wrote is read back directly, not through the store.
    auto xml = juce::parseXML (GlobalSettingsStore::getFile());
    ASSERT_NE (xml, nullptr);
    auto* web = xml->getChildByName (GlobalSaveIds::webRemote);
    ASSERT_NE (web, nullptr);
    EXPECT_EQ (web->getStringAttribute (GlobalSaveIds::state), "0");
    EXPECT_EQ (web->getIntAttribute (GlobalSaveIds::port), 45460);
    // The tablet's element is as it always was, and the new one comes after everything an
    // earlier build reads.
    EXPECT_EQ (xml->getChildByName (GlobalSaveIds::partiRemote)->getStringAttribute (GlobalSaveIds::currentPort), "45454");
    // The webRemote element must be the last child of the tree.
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1), web);

    store.load();
    // load must call setWebRemote exactly once with the saved pair.
    ASSERT_EQ (rig.applied.size(), 1u);
    EXPECT_EQ (rig.applied[0], std::make_pair (false, 45460));
}

TEST (WebRemoteSettings, AFileOfAnEarlierBuildTurnsTheRemoteOnAtItsDefaultPort)
{
    StoreRig rig;
    GlobalSettingsStore store (rig.settings, rig.inputs, rig.hooks);

    // A file with no WebRemote element turns the remote on with port 0. A missing Port gives 0,
    // and a missing State counts as off.
    const std::pair<const char*, std::pair<bool, int>> cases[] = {
        {"<GlobalSaveTree><PartiRemote CurrentPort=\"45454\"/></GlobalSaveTree>", {true, 0}},
        {"<GlobalSaveTree><WebRemote State=\"1\" Port=\"45500\"/></GlobalSaveTree>", {true, 45500}},
        {"<GlobalSaveTree><WebRemote State=\"0\"/></GlobalSaveTree>", {false, 0}},
        {"<GlobalSaveTree><WebRemote/></GlobalSaveTree>", {false, 0}},
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        // Cleared for each case, so the size check counts only this apply's call.
        rig.applied.clear();
        store.apply (rig.parse (text).get());
        ASSERT_EQ (rig.applied.size(), 1u);
        EXPECT_EQ (rig.applied[0], expected);
    }
}
