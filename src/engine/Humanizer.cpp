/*
 * Sends one message to a list of rows. The first row gets it unchanged on the calling thread. Each
 * later row gets a copy with a random delay and, for notes, a random velocity offset; the copy
 * goes to the DelayedMessageQueue and comes back to output through the callback registered in the
 * constructor. Controllers get a value spread and a stagger that depend on the row's index. The
 * note-on delay of each later row is recorded so that the matching note-off can follow it. The
 * mutex guards that record, the random generator and the batch of pending copies.
 */
#include "engine/Humanizer.h"

#include <cmath>

namespace
{
// Dividing an unsigned 32-bit draw by this gives a fraction in [0, 1).
constexpr double twoTo32 = 4294967296.0;

// Keeps the bit pattern of a signed nextInt result, so that every draw maps onto 0 to 2^32-1.
inline juce::uint32 asUnsigned (int v) noexcept { return (juce::uint32) v; }
} // namespace

Humanizer::Humanizer (SettingsModel& s, DelayedMessageQueue& t, juce::int64 seed) : settings (s), timer (t), random (seed)
{
    // Reserving the capacity up front means recordNoteOn never reallocates while the lock is held.
    noteDelays.reserve (maxNoteDelays);
    pending.reserve (64); // every later row of 32: the copy and the mono follower's one extra
    // Queued copies come back here on the queue's thread, and output is checked again at each
    // delivery.
    timer.addUser (*this, [this] (juce::MidiMessage& m, int row) {
        if (output != nullptr)
            output (m, row);
    });
}

Humanizer::Humanizer (SettingsModel& s, DelayedMessageQueue& t)
    : Humanizer (s, t, juce::Random::getSystemRandom().nextInt64())
{
}

Humanizer::~Humanizer()
{
    // The registered callback captures this, so the queue must forget this object before it goes
    // away.
    timer.removeUser (*this);
}

int Humanizer::getNumPendingNoteDelays()
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) noteDelays.size();
}

// Makes two draws: b sets the size of the offset and the low bit of c sets its sign. For example,
// b = 2^31 with amount 0.5 gives 0.5 × 0.5 × 0.6 = 0.15.
double Humanizer::drawVelocityOffset (float amount)
{
    const auto b = random.nextInt();
    const auto c = random.nextInt();
    auto dv = (double) asUnsigned (b) / twoTo32 * amount * 0.6;
    return (c & 1) != 0 ? -dv : dv;
}

juce::MidiMessage Humanizer::withVariedVelocity (const juce::MidiMessage& m, double dv)
{
    // Works on the bytes: this runs for every later row of every note. Callers pass
    // complete note-ons and note-offs only.
    const auto* bytes = m.getRawData();
    // A note-on with velocity 0 counts as a note-off here, and is rebuilt with status 0x80.
    const bool noteOn = (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0;

    // A note-on never drops below velocity 1 (that would turn it into a note-off).
    const auto f = juce::jlimit (1.0 / 127.0, 1.0, bytes[2] / 127.0 + dv);
    const auto velocity = juce::jlimit (0, 127, (int) std::lround (f * 127.0));
    return juce::MidiMessage ((noteOn ? 0x90 : 0x80) | (bytes[0] & 0x0f), bytes[1] & 0x7f, velocity);
}

void Humanizer::discardQueued()
{
    // Not nested in the humanizer's lock, so that the two are never taken in an order
    // that another path might take the other way round.
    timer.discardQueued (*this);
    const std::lock_guard<std::mutex> guard (lock);
    // Note-offs for the dropped entries later take the fallback delay of 255.
    noteDelays.clear();
}

void Humanizer::recordNoteOn (int note, int delay, int row)
{
    // When the list is full, the oldest entry goes first; its note-off then takes the fallback
    // delay.
    if (noteDelays.size() >= maxNoteDelays)
        noteDelays.erase (noteDelays.begin());
    noteDelays.push_back ({ note, delay, row });
}

void Humanizer::sendToRows (const juce::MidiMessage& m, const std::vector<int>& rows)
{
    // A static empty list lets the short overload share the full path without building a vector on
    // each call.
    static const std::vector<juce::MidiMessage> noExtras;
    sendToRows (m, noExtras, rows);
}

void Humanizer::sendToRows (const juce::MidiMessage& m, const std::vector<juce::MidiMessage>& extras, const std::vector<int>& rows)
{
    // Without an output, nothing is sent and no note is recorded.
    if (output == nullptr)
        return;

    const bool isController = m.isController();
    const auto timing = isController ? settings.getCCTiming() : settings.getNoteTiming();
    const auto amount = isController ? settings.getCCValue() : settings.getNoteVelo();

    // Runs without the lock and without random draws, so these messages do not disturb the random
    // sequence.
    auto sendUnchangedToAll = [&] {
        for (auto row : rows)
        {
            auto copy = m;
            output (copy, row);
        }
    };

    // Sustain, bank select (low byte) and channel pressure reach every row at once.
    if (isController && (m.getControllerNumber() == 64 || m.getControllerNumber() == 32))
        return sendUnchangedToAll();
    if (m.isChannelPressure())
        return sendUnchangedToAll();

    const std::lock_guard<std::mutex> guard (lock);
    // The size check matters because withVariedVelocity reads bytes[2] unchecked.
    const bool isNote = m.isNoteOnOrOff() && m.getRawDataSize() >= 3;
    const bool isNoteOn = isNote && m.isNoteOn();
    const bool isNoteOff = isNote && m.isNoteOff();
    const auto noteNumber = isNote ? m.getNoteNumber() : 0;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto row = rows[i];

        if (i == 0)
        {
            auto copy = m;
            output (copy, row);
            for (const auto& e : extras)
            {
                auto extra = e;
                output (extra, row);
            }
            continue;
        }

        const auto a = random.nextInt();
        const auto b = random.nextInt();
        const auto c = random.nextInt();
        // Maps a to an integer from 0 to 249 and scales it by timing. For example, a = 2^31 gives
        // 125, and with timing 0.4 that is 50 ms.
        auto delay = (int) ((double) (int) (((juce::uint64) asUnsigned (a) * 250u) >> 32) * timing);
        auto dv = (double) asUnsigned (b) / twoTo32 * amount * 0.6;
        if ((c & 1) != 0)
            dv = -dv;

        if (isNote)
        {
            pending.push_back ({ withVariedVelocity (m, dv), row, 0 });
        }
        else if (isController)
        {
            // The spread grows with the row index and alternates sign. With amount 1, i = 1 gives
            // +3 and i = 2 gives −5.
            const auto k = (int) (((double) i * 0.0625 * 40.0 + 0.5) * amount);
            const auto value = juce::jlimit (0, 127, m.getControllerValue() + ((i % 2) == 1 ? k : -k));
            pending.push_back ({ juce::MidiMessage::controllerEvent (m.getChannel(), m.getControllerNumber(), value), row, 0 });
            // Replaces the random delay with a fixed stagger (a is still drawn). i = 1 gives 250 −
            // 111 = 139, i = 2 gives 28 and i = 3 gives 167, each scaled by timing.
            delay = (int) ((double) (250 - (int) ((111 * i) % 250)) * timing);
        }
        else
        {
            pending.push_back ({ m, row, 0 });
        }

        if (isNoteOn)
        {
            recordNoteOn (noteNumber, delay, row);
        }
        else if (isNoteOff)
        {
            auto found = std::find_if (noteDelays.begin(), noteDelays.end(), [&] (const NoteDelay& d) {
                return d.row == row && d.note == noteNumber;
            });
            if (found != noteDelays.end())
            {
                // Erasing the entry lets a later repeat of the same note on this row pair with its
                // own note-on.
                delay = found->delay + 5;
                noteDelays.erase (found);
            }
            else
            {
                // There is no matching note-on entry, because it was capped out, discarded or
                // never sent here.
                delay = 255;
            }
        }

        pending.back().delayMs = delay; // known once the note bookkeeping is done

        // Extras leave with their row's delay. Each extra draws its own velocity offset, and extra
        // note-ons are recorded under that same delay.
        for (const auto& e : extras)
        {
            const auto dvExtra = drawVelocityOffset (amount);
            if (e.isNoteOn())
            {
                pending.push_back ({ withVariedVelocity (e, dvExtra), row, delay });
                recordNoteOn (e.getNoteNumber(), delay, row);
            }
            else
            {
                pending.push_back ({ e, row, delay });
            }
        }
    }

    // One lock of the queue for the whole fan-out.
    if (! pending.empty())
    {
        timer.addMessages (pending, *this);
        pending.clear();
    }
}
