/*
 * Holds an OnLoad trigger's eight rows, saves and loads them as a flat text list, and turns the
 * enabled rows into MIDI when a preset applies them. Every setter copies one row, changes one
 * field and passes it through applyRow into setSettings, which bounds the value index. Follow-up
 * Note Off and All Notes Off messages are recorded in pending under pendingLock and also queued on
 * the delayed-message queue. Either deliver or the destructor takes a message out of pending
 * before sending it, so each is sent once.
 */
#include "plugins/OnLoadTrigger.h"

#include "plugins/ParamText.h"

#include <algorithm>

namespace
{
const char* const rowKeys[] = { "State", "NameCcBoxSel", "NoteBoxSel", "VeloBoxSel", "Name" };
}

int OnLoadSettings::Row::getFiringNoteIndex() const
{
    const auto items = controllerMode ? numNumberItems : numNoteItems;
    // Rejects -1 and any index past the mode's list. For example, index 100 fires in CC mode as
    // controller 101 but not in Note mode, whose list has 97 items.
    return juce::isPositiveAndBelow (noteIndex, items) ? noteIndex : -1;
}

//==============================================================================
OnLoadTrigger::OnLoadTrigger (int row, DelayedMessageQueue& t) : RowPlugin (typeNameText, row), timer (t)
{
    // Makes room for each row's two follow-ups.
    pending.reserve (2 * numRows);
    timer.addUser (*this, [this] (juce::MidiMessage& m, int id) { deliver (m, id); });
}

OnLoadTrigger::~OnLoadTrigger()
{
    // No callback runs after this; what was still due goes out now, in due order.
    timer.removeUser (*this);
    std::vector<Pending> due;
    {
        const std::lock_guard<std::mutex> guard (pendingLock);
        due.swap (pending);
    }
    // Emitted without our lock: emitting queues, and the queue takes its lock before ours.
    std::stable_sort (due.begin(), due.end(), [] (const Pending& a, const Pending& b) { return a.dueTick < b.dueTick; });
    // The list is sorted by due tick. The sort is stable, so messages due at the same tick keep
    // their scheduling order. A Note Off due at T + 10 goes out before the All Notes Off due at T
    // + 30.
    for (auto& p : due)
        emit (p.message);
}

//==============================================================================
void OnLoadTrigger::setSettings (const OnLoadSettings& newSettings)
{
    settings = newSettings;
    for (auto& row : settings.rows)
        if (! juce::isPositiveAndBelow (row.valueIndex, OnLoadSettings::numNumberItems))
            row.valueIndex = -1;
    settingsChanged();
}

OnLoadSettings::Row* OnLoadTrigger::rowAt (int row)
{
    return juce::isPositiveAndBelow (row, numRows) ? &settings.rows[(size_t) row] : nullptr;
}

void OnLoadTrigger::applyRow (int row, OnLoadSettings::Row value)
{
    if (rowAt (row) == nullptr)
        return;
    // Works on a copy so that every change, even to a single field, passes through setSettings.
    auto next = settings;
    next.rows[(size_t) row] = std::move (value);
    setSettings (next);
}

void OnLoadTrigger::setRowEnabled (int row, bool enabled)
{
    // Each setter copies the row, changes one field and hands it to applyRow. An out-of-range row
    // makes the setter do nothing.
    if (auto* r = rowAt (row))
    {
        auto value = *r;
        value.enabled = enabled;
        applyRow (row, value);
    }
}

void OnLoadTrigger::setRowControllerMode (int row, bool controllerMode)
{
    if (auto* r = rowAt (row))
    {
        auto value = *r;
        value.controllerMode = controllerMode;
        applyRow (row, value);
    }
}

void OnLoadTrigger::setRowNoteIndex (int row, int index)
{
    if (auto* r = rowAt (row))
    {
        auto value = *r;
        value.noteIndex = index;
        applyRow (row, value);
    }
}

void OnLoadTrigger::setRowValueIndex (int row, int index)
{
    if (auto* r = rowAt (row))
    {
        auto value = *r;
        value.valueIndex = index;
        applyRow (row, value);
    }
}

void OnLoadTrigger::setRowName (int row, const juce::String& name)
{
    if (auto* r = rowAt (row))
    {
        auto value = *r;
        value.name = name;
        applyRow (row, value);
    }
}

//==============================================================================
ParamList OnLoadTrigger::getParams() const
{
    ParamList list;
    // Five entries per row, 40 in all, in the order setParams reads them back by position.
    list.reserve (5 * numRows);
    for (int i = 0; i < numRows; ++i)
    {
        const auto& row = settings.rows[(size_t) i];
        const juce::String values[] = { row.enabled ? "1" : "0", row.controllerMode ? "1" : "0", juce::String (row.noteIndex),
                                        juce::String (row.valueIndex), row.name };
        for (int k = 0; k < 5; ++k)
            list.emplace_back ("Row_" + juce::String (i) + "_" + rowKeys[k], values[k]);
    }
    return list;
}

void OnLoadTrigger::setParams (const ParamList& list)
{
    // Entries past the end read as empty text, which toInt turns into 0. A short list therefore
    // leaves a row disabled, with note and value index 0 and an empty name.
    auto at = [&list] (size_t i) { return i < list.size() ? list[i].second : juce::String(); };
    OnLoadSettings next;
    for (size_t i = 0; i < (size_t) numRows; ++i)
    {
        auto& row = next.rows[i];
        // Names are ignored. Row i's fields sit at 5 * i .. 5 * i + 4, so row 2's note index is
        // entry 12.
        row.enabled = ParamText::toInt (at (5 * i)) != 0;
        row.controllerMode = ParamText::toInt (at (5 * i + 1)) != 0;
        row.noteIndex = ParamText::toInt (at (5 * i + 2));
        row.valueIndex = ParamText::toInt (at (5 * i + 3)); // out of 0..126: none
        row.name = at (5 * i + 4);
    }
    setSettings (next);

    // Only a trigger in a slot has somewhere to send to.
    if (onOutput != nullptr)
        firePresetLoadMessages();
}

void OnLoadTrigger::firePresetLoadMessages()
{
    for (const auto& row : settings.rows)
    {
        if (! row.enabled)
            continue;
        // In Note mode, w = 48 and b = 99 send Note On 60 (w + 12) at velocity 100 (b + 1) on
        // channel 1. In CC mode, w = 6 and b = 63 send controller 7 with value 64.
        const auto w = row.getFiringNoteIndex();
        const auto b = row.valueIndex;
        if (w < 0 || b < 0)
            continue;

        auto message = row.controllerMode ? juce::MidiMessage::controllerEvent (1, (w + 1) & 0x7f, (b + 1) & 0x7f)
                                          : juce::MidiMessage::noteOn (1, (w + OnLoadSettings::lowestNote) & 0x7f,
                                                                       (juce::uint8) juce::jmin (b + 1, 127));
        emit (message);

        if (message.isNoteOn())
            schedule (juce::MidiMessage::noteOff (1, (w + OnLoadSettings::lowestNote) & 0x7f, (juce::uint8) 127), noteOffDelayMs);
        // Scheduled for every fired row, controller rows included.
        schedule (juce::MidiMessage::allNotesOff (1), allNotesOffDelayMs);
    }
}

void OnLoadTrigger::schedule (const juce::MidiMessage& message, int delayMs)
{
    int id = 0;
    {
        const std::lock_guard<std::mutex> guard (pendingLock);
        // Masked to 31 bits so the id stays a non-negative int. Ids repeat after 2^31 schedules.
        id = (int) (nextPendingId++ & 0x7fffffffu);
        // The due tick is the clock's current tick plus the delay. Only the destructor reads it,
        // to order what it sends.
        pending.push_back ({ id, timer.getScheduler().getClock().nowTick() + delayMs, message });
    }
    // Queued after our lock is released: the queue calls deliver with its own lock held.
    timer.addMessage (message, id, delayMs, *this);
}

void OnLoadTrigger::deliver (juce::MidiMessage& message, int id)
{
    {
        const std::lock_guard<std::mutex> guard (pendingLock);
        // An id no longer pending is skipped, so a message goes out at most once.
        auto it = std::find_if (pending.begin(), pending.end(), [id] (const Pending& p) { return p.id == id; });
        if (it == pending.end())
            return;
        pending.erase (it);
    }
    emit (message);
}
