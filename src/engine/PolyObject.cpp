#include "engine/PolyObject.h"

// Interim: the allocator lands with the poly voice work; until then notes are dropped.
PolyObject::PolyObject (MatrixModel& m, SettingsModel& s, DelayedMidiMessageTimer& t)
    : matrix (m), settings (s), timer (t), humanizer (s, t)
{
    humanizer.output = [this] (juce::MidiMessage& msg, int row) {
        if (output != nullptr)
            output (msg, row);
    };
}

PolyObject::~PolyObject() = default;

void PolyObject::processNote (const juce::MidiMessage&) {}
void PolyObject::reset() {}
void PolyObject::setActive (bool) {}
int64_t PolyObject::nextDueTick() { return noTick; }
void PolyObject::runDueTicks (int64_t) {}

std::array<int, 8> PolyObject::getSlotNotes()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return slotNote;
}
