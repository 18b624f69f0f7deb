/*
 * Checks raw bytes against MIDI framing. toMessage builds a juce::MidiMessage only from bytes that
 * formCompleteMessage accepts, and otherwise returns nothing.
 */
#include "ports/IncomingMidiBytes.h"

namespace
{
bool allDataBytes (const juce::uint8* data, int numBytes) noexcept
{
    for (int i = 0; i < numBytes; ++i)
        if (data[i] >= 0x80)
            return false;
    return true;
}
} // namespace

bool IncomingMidiBytes::formCompleteMessage (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes <= 0)
        return false;

    const auto status = data[0];
    // A lone 0xF7 only ends system-exclusive data and cannot start a message.
    if (status < 0x80 || status == 0xf7)
        return false;

    if (status == 0xf0)
        return numBytes >= 2 && data[numBytes - 1] == 0xf7 && allDataBytes (data + 1, numBytes - 2);

    // Example: 90 3C 64 is accepted because status 0x90 needs three bytes.
    return numBytes == juce::MidiMessage::getMessageLengthFromFirstByte (status) && allDataBytes (data + 1, numBytes - 1);
}

std::optional<juce::MidiMessage> IncomingMidiBytes::toMessage (const juce::uint8* data, int numBytes, double timeStamp)
{
    if (! formCompleteMessage (data, numBytes))
        return std::nullopt;
    return juce::MidiMessage (data, numBytes, timeStamp);
}
