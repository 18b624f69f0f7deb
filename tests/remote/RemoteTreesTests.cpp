/*
 * Checks the exact shape of every tree that RemoteTrees builds. expectShape requires a tree's type
 * name, an ActionID first, and then the listed properties in that order, each holding the expected
 * kind of var. The slot list must have 100 children with three text properties each. The matrix
 * tree must mirror a MatrixModel's voices, poly range and split switches.
 */
#include "remote/RemoteTrees.h"

#include <gtest/gtest.h>

namespace
{
enum class Kind
{
    text,
    integer,
    boolean
};

struct Property
{
    const char* name;
    Kind kind;
};

// This is a strict test of the var's stored kind. For example, an int64 value fails Kind::integer
// because isInt() is false for it.
bool hasKind (const juce::var& v, Kind kind)
{
    switch (kind)
    {
        case Kind::text:
            return v.isString();
        case Kind::integer:
            return v.isInt();
        case Kind::boolean:
            return v.isBool();
    }
    // This is reached only for a value outside the three enumerators.
    return false;
}

void expectShape (const juce::ValueTree& tree, const char* type, const char* action, std::vector<Property> rest)
{
    SCOPED_TRACE (type);
    EXPECT_EQ (tree.getType().toString(), type);
    // ActionID is put at the front so each caller lists only the properties that follow it.
    rest.insert (rest.begin(), { "ActionID", Kind::text });
    // The count is asserted first so the loop never indexes past the end of rest.
    ASSERT_EQ (tree.getNumProperties(), (int) rest.size());
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        EXPECT_EQ (tree.getPropertyName (i).toString(), rest[(size_t) i].name);
        EXPECT_TRUE (hasKind (tree[tree.getPropertyName (i)], rest[(size_t) i].kind)) << rest[(size_t) i].name;
    }
    EXPECT_EQ (tree["ActionID"].toString(), action);
}
} // namespace

TEST (RemoteTrees, EveryTreeHasItsTypePropertiesInOrderAndTheirTypes)
{
    MatrixModel matrix;

    // The first five trees go from host to client and the next four go from client to host. Some
    // pairs share a property name but differ in type name, such as PowerTree and PowerTreeClient,
    // both carrying state.
    expectShape (RemoteTrees::buildSelectionTree (7, 12), "PerformSelectionTreeHost", "PerformSelectionHost",
                 { { "selectedIndex", Kind::integer }, { "waitingIndex", Kind::integer } });
    expectShape (RemoteTrees::buildMatrixTree (matrix), "PartiMatrixTree", "SyncVoicesAndPolyRange",
                 { { "NumVoices", Kind::integer },
                   { "PolyRangeStart", Kind::integer },
                   { "PolyRangeEnd", Kind::integer },
                   { "MelButtonState", Kind::boolean },
                   { "LowButtonState", Kind::boolean } });
    expectShape (RemoteTrees::buildVisiblePageTree (2), "SyncVisiblePageTree", "SyncVisiblePage",
                 { { "VisiblePage", Kind::integer } });
    expectShape (RemoteTrees::buildPowerTree (true), "PowerTree", "PowerSyncFromHost", { { "state", Kind::boolean } });
    expectShape (RemoteTrees::buildBypassTree (false), "BypassTree", "BypassSyncFromHost", { { "state", Kind::boolean } });

    expectShape (RemoteTrees::buildPresetRequest (3), "PresetRequestTree", "PresetRequest", { { "index", Kind::integer } });
    expectShape (RemoteTrees::buildBypassRequest (true), "BypassTreeClient", "BypassSyncFromClient",
                 { { "state", Kind::boolean } });
    expectShape (RemoteTrees::buildPowerRequest (true), "PowerTreeClient", "PowerSyncFromClient", { { "state", Kind::boolean } });
    expectShape (RemoteTrees::buildVisiblePageRequest (1), "SyncVisiblePageTreeClient", "SyncVisiblePage",
                 { { "VisiblePage", Kind::integer } });
    // A ping carries nothing but its ActionID.
    expectShape (RemoteTrees::buildPing(), "PingTree", "Ping", {});
}

TEST (RemoteTrees, SlotListHasOneChildPerSlotWithNameInstrumentsAndDescription)
{
    HeldNotes keyboard;
    QuickLoadSlots slots (keyboard);
    const auto tree = RemoteTrees::buildPerformSyncTree (slots);

    expectShape (tree, "PerformSyncTree", "SyncPerform", {});
    ASSERT_EQ (tree.getNumChildren(), 100);
    for (int i = 0; i < 100; ++i)
    {
        const auto child = tree.getChild (i);
        ASSERT_EQ (child.getType().toString(), "QLP_" + juce::String (i) + "_Tree");
        // Exactly three properties per slot, in the order Name, Inst, Desc, all text even for an
        // empty slot.
        ASSERT_EQ (child.getNumProperties(), 3);
        EXPECT_EQ (child.getPropertyName (0).toString(), "Name");
        EXPECT_EQ (child.getPropertyName (1).toString(), "Inst");
        EXPECT_EQ (child.getPropertyName (2).toString(), "Desc");
        EXPECT_TRUE (child["Name"].isString() && child["Inst"].isString() && child["Desc"].isString());
    }
}

TEST (RemoteTrees, MatrixTreeFollowsTheModel)
{
    struct Case
    {
        int voices;
        bool lower, upper;
        int start, end;
    };
    // Each case sets the voices, both splits and the poly range. The last case uses zero voices
    // and a range whose start equals its end at 20.
    const Case cases[] = { { 3, true, false, 40, 70 }, { 8, false, true, 36, 84 }, { 0, true, true, 20, 20 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.voices);
        MatrixModel matrix;
        matrix.setNumActiveVoices (c.voices);
        matrix.setSplitActive (MatrixModel::lowerSplitVoice, c.lower, false);
        matrix.setSplitActive (MatrixModel::upperSplitVoice, c.upper, false);
        matrix.setPolyRange (c.start, c.end);

        const auto t = RemoteTrees::buildMatrixTree (matrix);
        EXPECT_EQ ((int) t["NumVoices"], c.voices);
        EXPECT_EQ ((int) t["PolyRangeStart"], c.start);
        EXPECT_EQ ((int) t["PolyRangeEnd"], c.end);
        // MelButtonState follows the upper split and LowButtonState follows the lower one.
        EXPECT_EQ ((bool) t["MelButtonState"], c.upper);
        EXPECT_EQ ((bool) t["LowButtonState"], c.lower);
    }
}
