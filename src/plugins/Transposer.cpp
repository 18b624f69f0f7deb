/*
 * Holds a semitone offset that is edited on the message thread and applied on engine threads to
 * Note On and Note Off messages. Every change, from step or setParams, goes through setSettings,
 * which copies the value into the atomic and then calls settingsChanged. processMessage reads only
 * the atomic.
 */
#include "plugins/Transposer.h"

#include "plugins/ParamText.h"

#include <limits>

Transposer::Transposer (int row) : RowPlugin (typeNameText, row)
{
}

void Transposer::setSettings (const TransposerSettings& newSettings)
{
    settings = newSettings;
    transposition.store (settings.semitones, std::memory_order_relaxed);
    settingsChanged();
}

void Transposer::step (int semitones)
{
    // Summed in 64 bits, so INT_MAX plus 12 is clamped to INT_MAX instead of overflowing.
    const auto value = (juce::int64) settings.semitones + semitones;
    constexpr auto lowest = (juce::int64) std::numeric_limits<int>::min();
    constexpr auto highest = (juce::int64) std::numeric_limits<int>::max();
    setSettings ({ (int) juce::jlimit (lowest, highest, value) });
}

ParamList Transposer::getParams() const
{
    return { { "CurrentTransposition", juce::String (settings.semitones) } };
}

void Transposer::setParams (const ParamList& list)
{
    setSettings ({ list.empty() ? 0 : ParamText::toInt (list.front().second) });
}

bool Transposer::processMessage (juce::MidiMessage& message)
{
    if (message.getRawDataSize() < 3)
        return true;
    const auto status = message.getRawData()[0];
    // Status 0x80 to 0x9F covers Note Off and Note On on all sixteen channels; anything else
    // passes unchanged.
    if (status < 0x80 || status > 0x9f)
        return true;

    const auto t = transposition.load (std::memory_order_relaxed);
    if (t == 0)
        return true;

    // Adding t's low seven bits wraps exactly as adding t would, without overflow.
    const auto note = (message.getNoteNumber() + (t & 0x7f)) & 0x7f;
    // Example: note 120 with t = -12 gives 116 as the low bits, so (120 + 116) & 0x7f = 108.
    message.setNoteNumber (note);
    return true;
}
