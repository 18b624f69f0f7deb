/*
 * Tests the preset document's saving and loading against a MatrixModel. A model is saved to a
 * tree, written out as XML text, parsed back and loaded into a fresh model, and the result is
 * compared field by field or as identical text. The helpers supply a manual-clock plugin context
 * so plugin slots can be rebuilt from their type names, a stub plugin to place in a slot before
 * saving, and a loader that clears the model first. Other tests feed hand-written or malformed XML
 * to pin down the reader's fallbacks, and check that every embedded factory preset is reproduced
 * exactly by the writer.
 */
#include "matrix/MatrixModel.h"
#include "presets/PresetDocument.h"
#include "presets/PresetIds.h"
#include "timing/DelayedMessageQueue.h"
#include "PartivoxBinaryData.h"

#include <gtest/gtest.h>

namespace
{
/** The engine's queue on a manual clock, for the plugins a document names. */
struct PluginEnvironment
{
    // Members are built in declaration order and each one is constructed from the one above it, so
    // this order must stay; they are destroyed in reverse, the context first.
    ManualEngineClock clock;
    TickScheduler scheduler { clock, false };
    DelayedMessageQueue timer { scheduler };
    PluginContext context { timer };
};

/** "Type" and parameters of what sits in a slot ("Empty" for nothing). */
std::pair<juce::String, ParamList> slotContent (MatrixModel& m, int row, int slot)
{
    // Returning a pair lets one EXPECT_EQ check both the type and the parameters; an empty slot
    // compares as "Empty" with no parameters.
    if (auto p = m.getPluginSlot (row, slot).get())
        return { p->typeName, p->getParams() };
    return { "Empty", {} };
}

/** A plugin that only carries its type and parameters. */
struct StubPlugin : RowPlugin
{
    StubPlugin (const juce::String& type, ParamList p) : RowPlugin (type, 0), params (std::move (p)) {}
    // Hands back exactly what it was built with, so a saved document holds these parameters
    // unchanged.
    ParamList getParams() const override { return params; }
    void setParams (const ParamList& l) override { params = l; }
    bool processMessage (juce::MidiMessage&) override { return true; }
    ParamList params;
};

juce::ValueTree parse (const juce::String& xml)
{
    auto element = juce::parseXML (xml);
    // Text that is not well-formed XML yields an invalid tree rather than a partly read one, which
    // the reader then receives as is.
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

/** Loads a document into a freshly cleared model, as the preset manager does. */
void load (const juce::ValueTree& tree, MatrixModel& m, const PluginContext* plugins = nullptr)
{
    // The expectations in the fallback cases are what a cleared model holds after this load, not
    // what a default-constructed one holds.
    m.clear();
    PresetDocument::loadStateFromTree (tree, m, plugins);
}
} // namespace

TEST (PresetDocument, ClearedModelRoundTripsAndHoldsEmptySlots)
{
    MatrixModel m;
    m.clear();
    const auto tree = PresetDocument::saveStateToTree (m, "Blank");
    const auto text = PresetDocument::toXmlText (tree);
    // The writer's format is fixed down to its header: the declaration, two CRLF pairs, then the
    // root element carrying the preset name.
    EXPECT_EQ (text.indexOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SaveTree PresetName=\"Blank\">"), 0);
    int emptySlots = 0;
    // Each search starts one past the last hit, so every occurrence is counted once, and the loop
    // ends when indexOf returns -1.
    for (auto pos = text.indexOf ("Type=\"Empty\""); pos >= 0; pos = text.indexOf (pos + 1, "Type=\"Empty\""))
        ++emptySlots;
    // Each empty slot is written with Type="Empty" and no Params element, so this count is the
    // number of slots in the document.
    EXPECT_EQ (emptySlots, 96);
    EXPECT_FALSE (text.contains ("<Params"));

    MatrixModel back;
    load (parse (text), back);
    // Saving the reloaded model must give the same text character for character, so loading loses
    // nothing that the writer emits.
    EXPECT_EQ (PresetDocument::toXmlText (PresetDocument::saveStateToTree (back, "Blank")), text);
}

TEST (PresetDocument, FullSetUpRoundTrips)
{
    MatrixModel m;
    m.setNumActiveVoices (5);
    m.setPolyRange (40, 90);
    m.setSplitActive (MatrixModel::upperSplitVoice, true, false);
    m.setCell (3, 4, true, false);
    m.setCell (7, MatrixModel::lowerSplitVoice, true, false);
    m.setCell (31, MatrixModel::upperSplitVoice, true, false);
    m.setPort (9, 5);
    // The name holds XML special characters, quotes and a non-ASCII letter, so the round trip
    // checks escaping and UTF-8 together.
    m.setInstrumentName (2, "Strings & <Brass> \"solo\" 'à'");
    m.getPluginSlot (4, 2).set (std::make_unique<StubPlugin> ("Transpose", ParamList { { "CurrentTransposition", "-12" } }));

    const auto text = PresetDocument::toXmlText (PresetDocument::saveStateToTree (m, "Full"));
    PluginEnvironment env;
    MatrixModel back;
    // Plugins are rebuilt from their type names only when a context is passed; the stub saved as
    // "Transpose" comes back as the real plugin with the same parameters.
    load (parse (text), back, &env.context);

    EXPECT_EQ (back.getNumActiveVoices(), 5);
    EXPECT_EQ (back.getPolyRange(), std::make_pair (40, 90));
    // The pair is (lower, upper): only the upper split was set above.
    EXPECT_EQ (back.getSplitStates(), std::make_pair (false, true));
    EXPECT_TRUE (back.getCell (3, 4));
    EXPECT_TRUE (back.getCell (7, MatrixModel::lowerSplitVoice));
    EXPECT_TRUE (back.getCell (31, MatrixModel::upperSplitVoice));
    EXPECT_EQ (back.getPort (9), 5);
    EXPECT_EQ (back.getInstrumentName (2), m.getInstrumentName (2));
    EXPECT_EQ (slotContent (back, 4, 2), std::make_pair (juce::String ("Transpose"), ParamList { { "CurrentTransposition", "-12" } }));
    EXPECT_EQ (slotContent (back, 4, 1).first, "Empty");
    // Releases the rebuilt plugins explicitly while the environment they were created with still
    // exists.
    back.clear();
}

TEST (PresetDocument, ReaderFallsBackOnWhatIsMissingOrMalformed)
{
    struct Case
    {
        const char* name;
        const char* xml;
        std::function<void (MatrixModel&)> check;
    };
    // Each case loads a small document into a fresh model and checks only the values it is about.
    const Case cases[] = {
        { "missing properties", "<SaveTree/>",
          [] (MatrixModel& m) {
              EXPECT_EQ (m.getNumActiveVoices(), 0);
              EXPECT_EQ (m.getSplitStates(), std::make_pair (false, false));
              EXPECT_EQ (m.getPolyRange(), std::make_pair (0, 0));
              EXPECT_EQ (m.getPort (0), 0);
          } },
        { "range end below start", "<SaveTree><Properties PolyRangeStart=\"70\" PolyRangeEnd=\"50\"/></SaveTree>",
          [] (MatrixModel& m) { EXPECT_EQ (m.getPolyRange(), std::make_pair (70, 70)); } },
        { "four rows", "<SaveTree><MatrixTree><Row_0 Button_0=\"1\"/><Row_1/><Row_2/><Row_3 Button_1=\"1\"/></MatrixTree></SaveTree>",
          [] (MatrixModel& m) {
              EXPECT_TRUE (m.getCell (0, 0));
              EXPECT_TRUE (m.getCell (3, 1));
              for (int r = 4; r < 32; ++r)
                  for (int v = 0; v < 8; ++v)
                      EXPECT_FALSE (m.getCell (r, v)) << r;
          } },
        { "rows named 5..8 are looked up by name",
          "<SaveTree><MatrixTree><Row_5 Button_0=\"1\"/><Row_6 Button_0=\"1\"/><Row_7 Button_0=\"1\"/><Row_8 Button_0=\"1\"/></MatrixTree></SaveTree>",
          [] (MatrixModel& m) {
              for (int r = 0; r < 32; ++r)
                  EXPECT_FALSE (m.getCell (r, 0)) << r;
          } },
        { "booleans", "<SaveTree><MatrixTree><Row_0 Button_0=\"true\" Button_1=\"YES\" Button_2=\"2\" Button_3=\"on\" Button_4=\" yes \" Button_5=\"-1\"/></MatrixTree></SaveTree>",
          [] (MatrixModel& m) {
              EXPECT_TRUE (m.getCell (0, 0));
              EXPECT_TRUE (m.getCell (0, 1));
              EXPECT_TRUE (m.getCell (0, 2));
              EXPECT_FALSE (m.getCell (0, 3));
              EXPECT_TRUE (m.getCell (0, 4));
              EXPECT_TRUE (m.getCell (0, 5));
          } },
        { "ports out of range", "<SaveTree><OutputPorts OutPort_0=\"33\" OutPort_1=\"-2\" OutPort_2=\"7x\" OutPort_3=\"abc\"/></SaveTree>",
          [] (MatrixModel& m) {
              EXPECT_EQ (m.getPort (0), 0);
              EXPECT_EQ (m.getPort (1), 0);
              EXPECT_EQ (m.getPort (2), 7);
              EXPECT_EQ (m.getPort (3), 0);
          } },
        { "voice count beyond eight", "<SaveTree><Properties NumActiveVoices=\"12\"/></SaveTree>",
          [] (MatrixModel& m) { EXPECT_EQ (m.getNumActiveVoices(), 8); } },
    };
    for (const auto& c : cases)
    {
        // Names the failing case in gtest's output, since all cases share one test.
        SCOPED_TRACE (c.name);
        MatrixModel m;
        load (parse (c.xml), m);
        c.check (m);
    }
}

// Forty rows are written, but the model holds 32; the rows beyond are ignored and the first 32 are
// all read.
TEST (PresetDocument, FortyRowsReadOnlyTheFirst32)
{
    juce::String xml = "<SaveTree><MatrixTree>";
    for (int r = 0; r < 40; ++r)
        xml << "<Row_" << r << " Button_0=\"1\"/>";
    xml << "</MatrixTree></SaveTree>";
    MatrixModel m;
    m.setNumActiveVoices (1);
    load (parse (xml), m);
    for (int r = 0; r < 32; ++r)
        EXPECT_TRUE (m.getCell (r, 0));
}

TEST (PresetDocument, PluginTypesAndPositions)
{
    // The row elements are in reverse order and the first row's first plugin is named
    // "Transposer", which is read as the type "Transpose".
    const char* xml = R"(<SaveTree><Plugins>
        <PluginRow_1><Plugin_0 Type="Transposer"><Params CurrentTransposition="5"/></Plugin_0><Plugin_1 Type="repeater"/><Plugin_2 Type="OnLoad"/></PluginRow_1>
        <PluginRow_0><Plugin_0 Type="Repeater"><Params BPM="90" NumSteps="4"/></Plugin_0><Plugin_1/><Plugin_2 Type="Empty"/></PluginRow_0>
    </Plugins></SaveTree>)";
    PluginEnvironment env;
    MatrixModel m;
    load (parse (xml), m, &env.context);

    // The first element is row 0 whatever its name says; unknown types keep the slot.
    EXPECT_EQ (slotContent (m, 0, 0), std::make_pair (juce::String ("Transpose"), ParamList { { "CurrentTransposition", "5" } }));
    // The lowercase "repeater" is not matched, so that slot loads empty.
    EXPECT_EQ (slotContent (m, 0, 1).first, "Empty");
    EXPECT_EQ (slotContent (m, 0, 2).first, "OnLoad");
    // The element named PluginRow_0 comes second in the file and so fills row 1.
    EXPECT_EQ (slotContent (m, 1, 0).first, "Repeater");
    // The Repeater's parameters keep BPM first, as written in the file.
    EXPECT_EQ (slotContent (m, 1, 0).second[0], std::make_pair (juce::String ("BPM"), juce::String ("90")));
    EXPECT_EQ (slotContent (m, 1, 1).first, "Empty"); // "repeater" is not a type
    // Clears the plugins while the environment that built them is still alive.
    m.clear();
}

TEST (PresetDocument, SummaryNamesTheSplitsAroundTheVoiceCount)
{
    struct Case
    {
        const char* props;
        int voices;
        const char* summary;
    };
    // The lower split puts "L" before the voice count and the upper split puts "M" after it; "yes"
    // counts as set, as in the matrix booleans.
    const Case cases[] = { { "", 3, "| 3 |" }, { "LowerSplitActive=\"1\"", 2, "L | 2 |" }, { "UpperSplitActive=\"yes\"", 1, "| 1 | M" },
                           { "LowerSplitActive=\"1\" UpperSplitActive=\"1\"", 4, "L | 4 | M" } };
    for (const auto& c : cases)
        EXPECT_EQ (PresetDocument::summaryOf (parse (juce::String ("<SaveTree><Properties ") + c.props + "/></SaveTree>"), c.voices), c.summary);
}

TEST (PresetDocument, FactoryPresetsAreInTheWritersExactFormat)
{
    int found = 0;
    for (int i = 0; i < PartivoxBinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName = PartivoxBinaryData::originalFilenames[i];
        // Only the XML resources are presets; any other embedded files are skipped.
        if (! fileName.endsWith (".xml"))
            continue;
        ++found;
        SCOPED_TRACE (fileName);
        int size = 0;
        const auto* data = PartivoxBinaryData::getNamedResource (PartivoxBinaryData::namedResourceList[i], size);
        // The length is passed explicitly so the text ends exactly at the resource's last byte.
        const juce::String text (juce::CharPointer_UTF8 (data), (size_t) size);
        const auto tree = parse (text);
        ASSERT_TRUE (tree.isValid());

        // Real plugins restored from the file write back exactly what the file holds.
        PluginEnvironment env;
        MatrixModel m;
        load (tree, m, &env.context);
        // The name given to the writer is read from the file's own PresetName, so the root element
        // can match the file.
        EXPECT_EQ (PresetDocument::toXmlText (PresetDocument::saveStateToTree (m, tree[PresetIds::presetName].toString())), text);
        m.clear();
    }
    // Eight presets must be embedded; PresetManagerTests lists the same eight by name.
    EXPECT_EQ (found, 8);
}
