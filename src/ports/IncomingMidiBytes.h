#pragma once

#include "timing/EngineClock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Checks the bytes of one event that another program sent us before they become a
    juce::MidiMessage, since the engine reads a message's bytes by its status byte. */
class IncomingMidiBytes
{
public:
    /** True for exactly one complete MIDI message: a channel or system message of its
        proper length with data bytes below 0x80, or a system-exclusive message from 0xF0
        to 0xF7 with only data bytes between. Empty events, lone data bytes (running
        status), truncated or overlong messages and unterminated system-exclusive data do
        not form one. Any thread. */
    static bool formCompleteMessage (const juce::uint8* data, int numBytes) noexcept;

    /** The message made of the bytes as they are, with that timestamp, or nothing. Any thread. */
    static std::optional<juce::MidiMessage> toMessage (const juce::uint8* data, int numBytes, double timeStamp = 0.0);

    /** A moment as a message timestamp: seconds of the steady clock, which on Linux is
        CLOCK_MONOTONIC, the clock (and the unit) of the framework's own MIDI input
        timestamps there, though those count whole milliseconds. Any thread. */
    static double toTimeStamp (SteadyTime moment) noexcept
    {
        return std::chrono::duration<double> (moment.time_since_epoch()).count();
    }
};
