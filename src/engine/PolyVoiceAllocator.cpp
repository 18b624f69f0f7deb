#include "engine/PolyVoiceAllocator.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Voices released to make room are cut with this velocity.
constexpr juce::uint8 releaseVelocity = 89;
// Larger than any distance between two note numbers.
constexpr int noDistance = 1000;
} // namespace

PolyVoiceAllocator::PolyVoiceAllocator (MatrixModel& m, SettingsModel& s, DelayedMessageQueue& timer)
    : matrix (m), settings (s), scheduler (timer.getScheduler()), humanizer (s, timer)
{
    slotNote.fill (-1);
    slotVoice.fill (-1);
    // One held note per note number at most, so nothing below allocates while playing.
    heldNotes.reserve (128);
    unplaced.reserve (128);
    voiceMemory.reserve (numSlots);
    targets.ports.reserve (MatrixModel::numRows);
    targets.rows.reserve (MatrixModel::numRows);
    lastTick = scheduler.getClock().nowTick();

    humanizer.output = [this] (juce::MidiMessage& msg, int row) {
        if (output != nullptr)
            output (msg, row);
    };
}

PolyVoiceAllocator::~PolyVoiceAllocator()
{
    scheduler.removeClient (*this);
}

//==============================================================================
void PolyVoiceAllocator::setActive (bool shouldBeActive)
{
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        if (active == shouldBeActive)
            return;
        // Ticks while stopped never happened: counting starts again from now.
        catchUp();
        active = shouldBeActive;
    }

    // Outside the lock: the scheduler calls us with its client lock held.
    if (shouldBeActive)
        scheduler.addClient (*this);
    else
        scheduler.removeClient (*this);
}

void PolyVoiceAllocator::processNote (const juce::MidiMessage& m)
{
    bool wakeScheduler = false;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        catchUp();
        const auto dueBefore = nextEventTick();
        const auto n = m.getNoteNumber();

        if (m.isNoteOn())
        {
            if (analysisCountdown < 1)
                analysisCountdown = waitTime();

            auto pos = std::find_if (heldNotes.begin(), heldNotes.end(),
                                     [n] (const juce::MidiMessage& h) { return h.getNoteNumber() >= n; });
            if (pos == heldNotes.end() || pos->getNoteNumber() != n)
                heldNotes.insert (pos, m);
        }
        else if (m.isNoteOff())
        {
            heldNotes.erase (std::remove_if (heldNotes.begin(), heldNotes.end(),
                                             [n] (const juce::MidiMessage& h) { return h.getNoteNumber() == n; }),
                             heldNotes.end());

            for (int s = 0; s < numSlots; ++s)
            {
                if (slotNote[(size_t) s] != n)
                    continue;

                // The chord is remembered before the voice leaves it.
                updateVoiceMemory();
                const auto voice = slotVoice[(size_t) s];
                slotNote[(size_t) s] = -1;
                slotVoice[(size_t) s] = -1;
                // A freed voice starts an analysis, so a waiting note can move into it.
                if (analysisCountdown < 1)
                    analysisCountdown = waitTime();
                sendToVoice (m, voice);
            }
        }

        wakeScheduler = active && nextEventTick() < dueBefore;
    }

    if (wakeScheduler)
        scheduler.wake();
}

void PolyVoiceAllocator::reset()
{
    bool wakeScheduler = false;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        catchUp();
        const auto dueBefore = nextEventTick();

        releaseAllVoices();
        heldNotes.clear();
        voiceMemory.clear();
        slotNote.fill (-1);
        slotVoice.fill (-1);
        analysisCountdown = waitTime();
        memoryCountdown = memoryResetTime();

        wakeScheduler = active && nextEventTick() < dueBefore;
    }

    if (wakeScheduler)
        scheduler.wake();
}

int64_t PolyVoiceAllocator::nextDueTick()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return active ? nextEventTick() : noTick;
}

void PolyVoiceAllocator::runDueTicks (int64_t)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    catchUp();
}

std::array<int, 8> PolyVoiceAllocator::getSlotNotes()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return slotNote;
}

std::vector<int> PolyVoiceAllocator::getVoiceMemory()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return voiceMemory;
}

int PolyVoiceAllocator::getNumHeldNotes()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return (int) heldNotes.size();
}

//==============================================================================
// Timing. The allocator's step belongs to every millisecond, but on most ticks it only
// counts down. Those quiet ticks are applied in one go; the step itself runs for the
// ticks where the analysis is due or the memory runs out. All with the lock held.

void PolyVoiceAllocator::catchUp()
{
    const auto now = scheduler.getClock().nowTick();
    if (! active)
    {
        lastTick = std::max (lastTick, now);
        return;
    }

    while (lastTick < now)
    {
        const auto event = std::min (now, nextEventTick());
        skipQuietTicks (event - 1 - lastTick);
        lastTick = event;
        tick();
    }
}

int64_t PolyVoiceAllocator::nextEventTick() const
{
    auto next = noTick;
    if (analysisCountdown >= 1)
        next = lastTick + analysisCountdown;

    if (! voiceMemory.empty() && ! anySlotSounding (numVoices()))
    {
        // The first silent tick arms; the memory goes on the tick whose countdown was 1 or less.
        const auto forget = lastTick + (memoryArmed ? 0 : 1) + std::max (1, memoryCountdown);
        next = std::min (next, forget);
    }
    return next;
}

void PolyVoiceAllocator::skipQuietTicks (int64_t count)
{
    // Only called for ticks before the next event, so neither countdown reaches its end here.
    if (count <= 0)
        return;

    // Below 1 the analysis countdown only has to stay below 1; holding it at -1 keeps it
    // from running down for ever.
    analysisCountdown = analysisCountdown >= 1 ? analysisCountdown - (int) count : -1;

    if (voiceMemory.empty())
        return;

    if (anySlotSounding (numVoices()))
    {
        memoryCountdown = memoryResetTime();
        return;
    }

    if (! memoryArmed)
    {
        memoryArmed = true;
        --count;
    }
    memoryCountdown -= (int) count;
}

void PolyVoiceAllocator::tick()
{
    if (analysisCountdown >= 1)
    {
        if (--analysisCountdown == 0)
            analyse();
    }
    else
    {
        analysisCountdown = -1;
    }

    expireMemory();
}

void PolyVoiceAllocator::expireMemory()
{
    if (voiceMemory.empty())
        return;

    if (anySlotSounding (numVoices()))
    {
        memoryCountdown = memoryResetTime();
        return;
    }

    if (! memoryArmed)
    {
        memoryArmed = true;
        return;
    }

    if (memoryCountdown-- <= 1)
    {
        voiceMemory.clear();
        memoryArmed = false;
        memoryCountdown = memoryResetTime();
    }
}

//==============================================================================
void PolyVoiceAllocator::analyse()
{
    updateVoiceMemory();

    const auto n = numVoices();
    int playing = 0;
    for (int s = 0; s < n; ++s)
        if (slotNote[(size_t) s] != -1)
            ++playing;

    const auto free = n - playing;
    if (n == 0 || free == 0)
        return;

    const auto unassigned = (int) heldNotes.size() - playing;
    const auto memorySize = (int) voiceMemory.size();

    // The held notes without a voice, ascending; a copy, because placing changes the slots.
    auto collectUnplaced = [this, n] {
        unplaced.clear();
        for (const auto& h : heldNotes)
            if (! isInSlot (h.getNoteNumber(), n))
                unplaced.push_back (h);
    };
    auto velocityOf = [] (const juce::MidiMessage& h) { return (float) h.getVelocity() / 127.0f; };
    auto channelOf = [] (const juce::MidiMessage& h) { return (h.getRawData()[0] & 0x0f) + 1; };

    if (unassigned == free)
    {
        assignNotes (0.0f, 1, -1, -1);
        return;
    }

    if (unassigned > free)
    {
        // More notes than voices: one note per tick, the one nearest to what the lowest
        // free voice played in the remembered chord.
        int lowestFree = 0;
        while (slotNote[(size_t) lowestFree] != -1)
            ++lowestFree;

        if (lowestFree >= memorySize)
        {
            assignNotes (0.0f, 1, -1, -1);
            return;
        }

        collectUnplaced();
        const auto remembered = voiceMemory[(size_t) lowestFree];
        const juce::MidiMessage* pick = nullptr;
        auto best = noDistance;
        for (const auto& h : unplaced)
        {
            const auto d = std::abs (h.getNoteNumber() - remembered);
            if (d < best)
            {
                best = d;
                pick = &h;
            }
        }

        if (pick != nullptr)
            assignNotes (velocityOf (*pick), channelOf (*pick), pick->getNoteNumber(), -1);
        analysisCountdown = 1;
        return;
    }

    // Fewer notes than voices: with a full chord remembered, each note goes to the free
    // voice that played nearest to it, so the voices keep their places.
    if (memorySize != n)
    {
        assignNotes (0.0f, 1, -1, -1);
        return;
    }

    collectUnplaced();
    std::array<int, numSlots> freeSlots {};
    int numFree = 0;
    for (int s = 0; s < n; ++s)
        if (slotNote[(size_t) s] == -1)
            freeSlots[(size_t) numFree++] = s;

    for (const auto& c : unplaced)
    {
        if (numFree == 0)
            break;

        int bestIndex = 0;
        auto best = noDistance;
        for (int i = 0; i < numFree; ++i)
        {
            const auto d = std::abs (voiceMemory[(size_t) freeSlots[(size_t) i]] - c.getNoteNumber());
            if (d < best)
            {
                best = d;
                bestIndex = i;
            }
        }

        // Voices released to make room: the next tick divides everything again.
        if (! assignNotes (velocityOf (c), channelOf (c), c.getNoteNumber(), freeSlots[(size_t) bestIndex]))
            break;

        std::copy (freeSlots.begin() + bestIndex + 1, freeSlots.begin() + numFree, freeSlots.begin() + bestIndex);
        --numFree;
    }
}

bool PolyVoiceAllocator::assignNotes (float velocity, int channel, int note, int slot)
{
    if (heldNotes.empty())
        return true;

    const auto n = numVoices();
    const bool noteGiven = note >= 0;

    for (size_t j = 0; j < heldNotes.size(); ++j)
    {
        if (noteGiven && j > 0)
            break;

        juce::MidiMessage msg;
        if (noteGiven && channel > 0)
        {
            const auto v = (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f));
            msg = juce::MidiMessage::noteOn (std::min (channel - 1, 15) + 1, note, v);
        }
        else
        {
            msg = heldNotes[j];
        }

        const auto v = noteGiven ? note : msg.getNoteNumber();
        if (v > 127)
            break;
        if (isInSlot (v, n))
            continue;

        int target = -1;
        for (int k = std::max (slot, 0); k < n; ++k)
        {
            if (slotNote[(size_t) k] != -1)
            {
                if (slot >= 0)
                    return true;
                continue;
            }

            // The nearest sounding voices on either side; a free voice in between must
            // not let a note past one that sounds, or the voices leave pitch order.
            int below = 0, above = 0;
            for (int l = k - 1; l >= 0; --l)
            {
                if (slotNote[(size_t) l] >= 0)
                {
                    below = v - slotNote[(size_t) l];
                    break;
                }
            }
            for (int h = k + 1; h < n; ++h)
            {
                if (slotNote[(size_t) h] >= 0)
                {
                    above = v - slotNote[(size_t) h];
                    break;
                }
            }

            if (above <= 0 && below >= 0)
            {
                target = k;
                break;
            }
            if (above > 0 && below >= 0)
            {
                releaseUpwards (k, v, n);
                return false;
            }
            if (above <= 0 && below < 0)
            {
                releaseDownwards (k, v);
                return false;
            }
            if (slot >= 0)
                return true;
        }

        if (target < 0)
        {
            if (slot >= 0)
                return true;
            continue;
        }

        const auto voice = n - 1 - target;
        slotNote[(size_t) target] = v;
        slotVoice[(size_t) target] = voice;
        sendToVoice (msg, voice);
    }
    return true;
}

void PolyVoiceAllocator::releaseUpwards (int slot, int note, int voices)
{
    for (int h = slot + 1; h < voices; ++h)
        if (slotNote[(size_t) h] >= 0 && slotNote[(size_t) h] < note)
            releaseSlot (slotNote[(size_t) h], h);

    // The chord has been re-voiced upwards, so the remembered places no longer apply.
    voiceMemory.clear();
    analysisCountdown = 1;
}

void PolyVoiceAllocator::releaseDownwards (int slot, int note)
{
    for (int l = slot - 1; l >= 0; --l)
        if (slotNote[(size_t) l] >= 0 && slotNote[(size_t) l] > note)
            releaseSlot (slotNote[(size_t) l], l);

    analysisCountdown = 1;
}

void PolyVoiceAllocator::releaseSlot (int note, int slot)
{
    sendToVoice (juce::MidiMessage::noteOff (1, note, releaseVelocity), slotVoice[(size_t) slot]);
    slotNote[(size_t) slot] = -1;
    slotVoice[(size_t) slot] = -1;
}

void PolyVoiceAllocator::releaseAllVoices()
{
    // Every slot, not only those of the current voice count: a note still sounding from
    // before the count changed must be ended too.
    for (int s = 0; s < numSlots; ++s)
        if (slotNote[(size_t) s] >= 0)
            releaseSlot (slotNote[(size_t) s], s);
}

void PolyVoiceAllocator::updateVoiceMemory()
{
    const auto n = numVoices();
    for (int s = 0; s < n; ++s)
        if (slotNote[(size_t) s] == -1)
            return;

    voiceMemory.assign (slotNote.begin(), slotNote.begin() + n);
}

void PolyVoiceAllocator::sendToVoice (const juce::MidiMessage& m, int voice)
{
    matrix.getTargetsForVoice (voice, targets);
    humanizer.sendToRows (m, targets.rows);
}

//==============================================================================
bool PolyVoiceAllocator::isInSlot (int note, int voices) const
{
    for (int s = 0; s < voices; ++s)
        if (slotNote[(size_t) s] == note)
            return true;
    return false;
}

bool PolyVoiceAllocator::anySlotSounding (int voices) const
{
    for (int s = 0; s < voices; ++s)
        if (slotNote[(size_t) s] != -1)
            return true;
    return false;
}

int PolyVoiceAllocator::numVoices() const
{
    return juce::jlimit (0, numSlots, matrix.getNumActiveVoices());
}

int PolyVoiceAllocator::waitTime() const
{
    return (int) settings.getWaitTime();
}

int PolyVoiceAllocator::memoryResetTime() const
{
    return (int) settings.getMemoryResetTime();
}
