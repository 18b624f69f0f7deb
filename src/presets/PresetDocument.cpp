/*
 * Converts between the routing model and the preset value tree, and reads the tree's text fields
 * leniently. Saving walks the model in a fixed order: properties, the row-by-voice cell grid, the
 * two split columns, output ports, plugin slots and instrument names. Loading reads the same
 * children by name, except plugin rows and slots, which go by position. Every missing or malformed
 * value becomes 0, false or empty text through parseInt and parseBool, so a damaged file still
 * loads.
 */
#include "presets/PresetDocument.h"

#include "matrix/PluginInstaller.h"
#include "presets/PresetIds.h"

namespace PresetDocument
{
// Reads an optional sign, then digits, and stops at the first other character without skipping
// spaces: "12abc" gives 12, "-7" gives -7, and " 5" and "abc" give 0.
int parseInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    // A 64-bit accumulator lets the check below see a value past the int range before it is cast.
    juce::int64 value = 0;
    while (p.isDigit())
    {
        value = value * 10 + (p.getAndAdvance() - '0');
        // "3000000000" passes the limit at its tenth digit and gives 0, not a wrapped value.
        if (value > std::numeric_limits<int>::max())
            return 0; // out of range is not a number we can use
    }
    return (int) (negative ? -value : value);
}

bool parseBool (const juce::String& text)
{
    // Any text whose leading integer is non-zero counts as true, so "2" and "-1" are true; the
    // words are tried only after that.
    if (parseInt (text) != 0)
        return true;
    const auto t = text.trim();
    return t.equalsIgnoreCase ("true") || t.equalsIgnoreCase ("yes");
}

// Flags are written as "1" and "0", which parseBool reads back through parseInt.
static juce::String boolText (bool b) { return b ? "1" : "0"; }

juce::ValueTree saveStateToTree (MatrixModel& matrix, const juce::String& presetName)
{
    using namespace PresetIds;
    juce::ValueTree root (saveTree);
    root.setProperty (PresetIds::presetName, presetName, nullptr);

    juce::ValueTree props (properties);
    const auto [lowerActive, upperActive] = matrix.getSplitStates();
    const auto [start, end] = matrix.getPolyRange();
    props.setProperty (numActiveVoices, matrix.getNumActiveVoices(), nullptr);
    props.setProperty (lowerSplitActive, boolText (lowerActive), nullptr);
    props.setProperty (upperSplitActive, boolText (upperActive), nullptr);
    props.setProperty (polyRangeStart, start, nullptr);
    props.setProperty (polyRangeEnd, end, nullptr);
    root.appendChild (props, nullptr);

    juce::ValueTree cells (matrixTree);
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        juce::ValueTree rowTree (PresetIds::row (r));
        for (int v = 0; v < MatrixModel::numVoices; ++v)
            rowTree.setProperty (button (v), boolText (matrix.getCell (r, v)), nullptr);
        cells.appendChild (rowTree, nullptr);
    }
    root.appendChild (cells, nullptr);

    // Each split column keeps one attribute per row, keyed Button_<row>, whereas in the cell grid
    // Button_ is keyed by voice.
    for (auto [id, voice] : { std::pair<juce::Identifier, int> { lowerSplit, MatrixModel::lowerSplitVoice },
                              std::pair<juce::Identifier, int> { upperSplit, MatrixModel::upperSplitVoice } })
    {
        juce::ValueTree split (id);
        for (int r = 0; r < MatrixModel::numRows; ++r)
            split.setProperty (button (r), boolText (matrix.getCell (r, voice)), nullptr);
        root.appendChild (split, nullptr);
    }

    juce::ValueTree ports (outputPorts);
    for (int r = 0; r < MatrixModel::numRows; ++r)
        ports.setProperty (outPort (r), matrix.getPort (r), nullptr);
    root.appendChild (ports, nullptr);

    juce::ValueTree pluginRows (plugins);
    juce::ValueTree names (instrumentNames);
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        juce::ValueTree rowTree (pluginRow (r));
        for (int k = 0; k < MatrixModel::numPluginSlots; ++k)
            rowTree.appendChild (PluginInstaller::writeSlot (matrix, r, k), nullptr);
        pluginRows.appendChild (rowTree, nullptr);
        names.setProperty (PresetIds::name (r), matrix.getInstrumentName (r), nullptr);
    }
    root.appendChild (pluginRows, nullptr);
    root.appendChild (names, nullptr);
    return root;
}

void loadStateFromTree (const juce::ValueTree& tree, MatrixModel& matrix, const PluginContext* pluginContext)
{
    using namespace PresetIds;
    // A missing child reads as an element without attributes or children.
    auto child = [&tree] (const juce::Identifier& id) { return tree.getChildWithName (id); };
    auto text = [] (const juce::ValueTree& t, const juce::Identifier& id) { return t.getProperty (id).toString(); };
    auto number = [&] (const juce::ValueTree& t, const juce::Identifier& id) { return parseInt (text (t, id)); };
    auto flag = [&] (const juce::ValueTree& t, const juce::Identifier& id) { return parseBool (text (t, id)); };

    const auto props = child (properties);
    const auto start = number (props, polyRangeStart);
    // The end is raised to the start when it is smaller: start 4 and end 2 become 4 to 4.
    matrix.setPolyRange (start, juce::jmax (start, number (props, polyRangeEnd)));
    matrix.setNumActiveVoices (number (props, numActiveVoices));
    matrix.setSplitActive (MatrixModel::lowerSplitVoice, flag (props, lowerSplitActive), true);
    matrix.setSplitActive (MatrixModel::upperSplitVoice, flag (props, upperSplitActive), true);

    const auto cells = child (matrixTree);
    // The number of row children caps how many rows are read, but each row is then looked up by
    // its name; a row that is not found reads every cell as off.
    const auto rowsGiven = juce::jmin (cells.getNumChildren(), MatrixModel::numRows);
    for (int r = 0; r < rowsGiven; ++r)
    {
        const auto rowTree = cells.getChildWithName (PresetIds::row (r));
        for (int v = 0; v < MatrixModel::numVoices; ++v)
            matrix.setCell (r, v, flag (rowTree, button (v)), true);
    }

    const auto lower = child (lowerSplit);
    const auto upper = child (upperSplit);
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        // A missing split element reads as empty, so each of its cells is set to off.
        matrix.setCell (r, MatrixModel::lowerSplitVoice, flag (lower, button (r)), true);
        matrix.setCell (r, MatrixModel::upperSplitVoice, flag (upper, button (r)), true);
    }

    const auto ports = child (outputPorts);
    const auto names = child (instrumentNames);
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        const auto port = number (ports, outPort (r));
        // Ports outside 1 to numRows, including missing ones, become 0.
        matrix.setPort (r, port >= 1 && port <= MatrixModel::numRows ? port : 0);
        matrix.setInstrumentName (r, text (names, PresetIds::name (r)));
    }

    // Plugin rows and slots are taken by position; their element names play no part.
    if (pluginContext == nullptr)
        return;
    const auto pluginRows = child (plugins);
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        // Missing row or slot children come back as invalid trees and are passed to readSlot as
        // they are.
        const auto rowTree = pluginRows.getChild (r);
        for (int k = 0; k < MatrixModel::numPluginSlots; ++k)
            PluginInstaller::readSlot (matrix, r, k, rowTree.getChild (k), *pluginContext);
    }
}

juce::String toXmlText (const juce::ValueTree& tree)
{
    // createXml gives nullptr for an invalid tree, which yields empty text.
    if (auto xml = tree.createXml())
        return xml->toString();
    return {};
}

juce::String summaryOf (const juce::ValueTree& tree, int numActiveVoices)
{
    const auto props = tree.getChildWithName (PresetIds::properties);
    juce::String s;
    if (parseBool (props.getProperty (PresetIds::lowerSplitActive).toString()))
        s << "L ";
    // Lower split on, three voices and upper split off give "L | 3 |".
    s << "| " << numActiveVoices << " |";
    if (parseBool (props.getProperty (PresetIds::upperSplitActive).toString()))
        s << " M";
    return s;
}
} // namespace PresetDocument
