// Writes the eight factory presets that the program embeds (resources/presets/) with the
// program's own preset writer, so they are exactly in the preset file format.
// Usage: make-factory-presets OUTPUT_FOLDER
#include "matrix/MatrixModel.h"
#include "presets/PresetDocument.h"
#include "presets/PresetIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
/** Stands in for a real plugin: only its type and parameters go into the document. */
class StoredPlugin : public RowPlugin
{
public:
    // The parameter list is moved in and returned unchanged by getParams, which is all the preset
    // writer needs from a plugin.
    StoredPlugin (const juce::String& type, int row, ParamList p) : RowPlugin (type, row), params (std::move (p)) {}
    ParamList getParams() const override { return params; }
    void setParams (const ParamList& list) override { params = list; }
    // Accepts every message without changing it; the tool never plays notes through these plugins.
    bool processMessage (juce::MidiMessage&) override { return true; }

private:
    ParamList params;
};

// Prints six decimals, then trims trailing zeros and a bare point. For example, 3 gives
// "3.000000", then "3.", then "3", and 0.5 gives "0.5".
juce::String number (double v) { return juce::String (v, 6, false).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

ParamList transpose (int semitones) { return { { "CurrentTransposition", juce::String (semitones) } }; }

struct RepeaterSetup
{
    int bpm, division;
    double modifier, noteLength;
    std::vector<bool> steps;
    std::vector<double> velocities;
    bool velViaVel, velViaCC, ccOut;
    int velCC, outCC;
};

// Order: BPM and NumSteps, a State and Velocity pair for each step, then seven settings. Six steps
// make 2 + 12 + 7 = 21 entries. velocities must hold at least as many values as steps.
ParamList repeater (const RepeaterSetup& s)
{
    ParamList p { { "BPM", juce::String (s.bpm) }, { "NumSteps", juce::String ((int) s.steps.size()) } };
    for (size_t i = 0; i < s.steps.size(); ++i)
    {
        p.emplace_back ("Step_" + juce::String ((int) i) + "_State", s.steps[i] ? "1" : "0");
        p.emplace_back ("Step_" + juce::String ((int) i) + "_Velocity", number (s.velocities[i]));
    }
    p.emplace_back ("Division", juce::String (s.division));
    p.emplace_back ("DivisionMod", number (s.modifier));
    p.emplace_back ("NoteLength", number (s.noteLength));
    p.emplace_back ("VelViaVelButton", s.velViaVel ? "1" : "0");
    p.emplace_back ("VelViaCCButton", s.velViaCC ? "1" : "0");
    p.emplace_back ("CCVelOutButton", s.ccOut ? "1" : "0");
    p.emplace_back ("VelViaCCEditor", juce::String (s.velCC));
    p.emplace_back ("CCVelOutEditor", juce::String (s.outCC));
    return p;
}

// The slot takes ownership of a new plugin built for that row.
void put (MatrixModel& m, int row, int slot, const juce::String& type, ParamList params)
{
    m.getPluginSlot (row, slot).set (std::make_unique<StoredPlugin> (type, row, std::move (params)));
}

/** A preset's common start: cleared, N voices, the given range, rows named "Port 01"… */
void begin (MatrixModel& m, int voices, int start, int end, int namedRows)
{
    m.clear();
    m.setNumActiveVoices (voices);
    m.setPolyRange (start, end);
    // paddedLeft pads the row number to two digits, so four rows get "Port 01" to "Port 04".
    for (int r = 0; r < namedRows; ++r)
        m.setInstrumentName (r, "Port " + juce::String (r + 1).paddedLeft ('0', 2));
}

// The file name and the name stored inside the preset are separate, so a file can be renamed
// without changing the preset's own name.
void write (MatrixModel& m, const juce::File& folder, const juce::String& fileName, const juce::String& storedName)
{
    const auto text = PresetDocument::toXmlText (PresetDocument::saveStateToTree (m, storedName));
    const auto file = folder.getChildFile (fileName);
    // The text is written as 8-bit with no byte-order header. A failure is only reported, and the
    // remaining presets are still written.
    if (! file.replaceWithText (text, false, false, nullptr))
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: make-factory-presets OUTPUT_FOLDER\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI init;
    // A relative argument resolves against the current working directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    // One model is reused for every preset; begin() clears it before each one is built.
    MatrixModel m;

    begin (m, 1, 24, 60, 4);
    // All four rows sound in the upper split voice, and rows 0 and 1 are transposed up an octave
    // (12 semitones).
    m.setSplitActive (MatrixModel::upperSplitVoice, true, false);
    for (int r = 0; r < 4; ++r)
        m.setCell (r, MatrixModel::upperSplitVoice, true, false);
    put (m, 0, 0, "Transpose", transpose (12));
    put (m, 1, 0, "Transpose", transpose (12));
    write (m, folder, "1 voice - 4 parts (unison 8va).xml", "oct. unison");

    begin (m, 3, 36, 84, 3);
    m.setCell (0, 1, true, false);
    m.setCell (1, 0, true, false);
    m.setCell (2, 2, true, false);
    put (m, 1, 0, "Transpose", transpose (-12));
    put (m, 2, 0, "Transpose", transpose (-12));
    write (m, folder, "3 voices - 3 parts (open position).xml", "open voicing");

    begin (m, 3, 36, 84, 4);
    m.setCell (0, 0, true, false);
    m.setCell (1, 1, true, false);
    m.setCell (2, 2, true, false);
    m.setCell (3, 0, true, false);
    put (m, 3, 0, "Transpose", transpose (-12));
    write (m, folder, "3 voices - 4 parts (dbl lead).xml", "double lead");

    begin (m, 3, 24, 73, 5);
    m.setSplitActive (MatrixModel::upperSplitVoice, true, false);
    m.setCell (0, MatrixModel::upperSplitVoice, true, false);
    m.setCell (1, MatrixModel::upperSplitVoice, true, false);
    m.setCell (2, 1, true, false);
    m.setCell (3, 0, true, false);
    m.setCell (4, 2, true, false);
    put (m, 0, 0, "Transpose", transpose (-12));
    put (m, 1, 0, "Transpose", transpose (-24));
    put (m, 3, 0, "Transpose", transpose (-12));
    put (m, 4, 0, "Transpose", transpose (-12));
    write (m, folder, "3 voices & mel - 5 parts (3 & 2mel).xml", "three and two melody");

    // In order: 120 BPM, division 8, modifier 3, note length 0.344129, six steps all on, their
    // velocities, velocity by CC on with CC 1, and CC output off with CC 1.
    const RepeaterSetup rhythm { 120, 8, 3, 0.344129, { true, true, true, true, true, true },
                                 { 0.5, 0.364705, 0.159891, 0.5, 0.362387, 0.263374 }, false, true, false, 1, 1 };
    begin (m, 4, 36, 84, 4);
    for (int v = 0; v < 4; ++v)
    {
        m.setCell (v, v, true, false);
        // The repeater goes in plugin slot 1, leaving slot 0 for a transposition.
        put (m, v, 1, "Repeater", repeater (rhythm));
    }
    write (m, folder, "4 voices - 4 parts (rhythm).xml", "rhythm");

    begin (m, 4, 36, 84, 4);
    for (int v = 0; v < 4; ++v)
        m.setCell (v, v, true, false);
    write (m, folder, "4 voices - 4 parts.xml", "four parts");

    begin (m, 5, 36, 84, 5);
    for (int v = 0; v < 5; ++v)
        m.setCell (v, v, true, false);
    write (m, folder, "5 voices - 5 parts.xml", "five parts");

    // The full orchestra: {name, voice (-1 none, 8 upper split), transposition or none, repeater kind}.
    struct OrchestraRow
    {
        const char* name;
        int voice;
        bool hasTranspose;
        int semitones;
        int repeaterSteps; // 0, 6 or 12
    };
    // Thirty-two rows. The loop below reads orchestra[r] for each of MatrixModel::numRows rows, so
    // the table must have at least that many entries.
    const OrchestraRow orchestra[] = {
        { "Picc.", 0, true, 24, 6 },     { "Flute 1", 0, true, 24, 6 },  { "Flute 2/Alto", 1, true, 24, 6 },
        { "Ob. 1", 0, true, 12, 6 },     { "Ob. 2", 1, true, 12, 6 },    { "E.H.", 2, false, 0, 6 },
        { "Bb Cl. 1", 0, true, 12, 6 },  { "Bb Cl. 2", 0, true, 12, 6 }, { "Bb Bass Cl.", 2, false, 0, 6 },
        { "Bsn. 1", 1, false, 0, 6 },    { "Bsn. 2", 2, false, 0, 6 },   { "CBsn", 2, true, -12, 0 },
        { "Horn 1", 0, false, 0, 12 },   { "Horn 2", 1, false, 0, 12 },  { "Horn 3", 2, false, 0, 12 },
        { "Horn 4", 0, true, -12, 12 },  { "Tpt 1", 0, true, 12, 12 },   { "Tpt 2", 1, true, 12, 12 },
        { "Tpt 3", 2, true, 12, 12 },    { "Tpt 4", -1, false, 0, 0 },   { "Tbn. 1", 1, false, 0, 0 },
        { "Tbn. 2", 0, true, -12, 0 },   { "Tbn. 3", 2, true, 0, 0 },    { "B. Tbn", 2, true, -12, 0 },
        { "Tb.", 2, true, -12, 0 },      { "Piano", -1, false, 0, 0 },   { "Harp", -1, false, 0, 0 },
        { "Vl. I", 8, true, -12, 0 },    { "Vl. II", 8, true, -24, 0 },  { "Vla", 1, true, 0, 6 },
        { "Vc", 0, true, -12, 6 },       { "D.B.", 2, true, -12, 0 },
    };
    // No rows get "Port" names here, because the loop names every row from the table.
    begin (m, 3, 24, 73, 0);
    m.setSplitActive (MatrixModel::upperSplitVoice, true, false);
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        const auto& o = orchestra[r];
        m.setInstrumentName (r, o.name);
        if (o.voice >= 0)
            m.setCell (r, o.voice, true, false);
        if (o.hasTranspose)
            put (m, r, 0, "Transpose", transpose (o.semitones));
        if (o.repeaterSteps == 0)
            continue;

        // Step velocities shaped per row: an accent on the first step, falling after it,
        // with each instrument's pattern a little different.
        const auto steps = (size_t) o.repeaterSteps;
        std::vector<bool> on (steps, true);
        std::vector<double> velocities (steps);
        for (size_t i = 0; i < steps; ++i)
            velocities[i] = 0.2 + 0.55 * std::abs (std::cos ((double) (i * 3 + (size_t) r) * 0.7)) * (i == 0 ? 1.0 : 0.8);
        // Twelve-step patterns silence steps 0, 6, 8 and 10, leaving eight of twelve on.
        if (steps == 12)
            for (size_t off : { 0u, 6u, 8u, 10u })
                on[off] = false;
        // Six-step rows use division 8 and note length 0.344129, and twelve-step rows use division
        // 16 and 0.435537. Unlike the rhythm preset, CC output is on here.
        const RepeaterSetup setup { 118, steps == 6 ? 8 : 16, 3, steps == 6 ? 0.344129 : 0.435537, on, velocities, false, true, true, 1, 1 };
        put (m, r, 1, "Repeater", repeater (setup));
    }
    write (m, folder, "3 voices & mel - full orch (example).xml", "full orchestra");
    // Returns 0 even if a write failed; failures show only on standard error.
    return 0;
}
