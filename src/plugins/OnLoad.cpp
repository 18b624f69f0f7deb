/*
 * Keeps eight rows of settings, stores them as five named parameters per row, and, when settings
 * arrive with an output attached, fires each enabled row's message at once. Each follow-up Note
 * Off and All Notes Off goes both into the pending list under pendingLock and into the delayed
 * queue under the same id. deliver sends only ids still in the list, and the destructor drains
 * whatever remains, in due-tick order, so each follow-up is sent once.
 */
#include "plugins/OnLoad.h"

#include "looks/Palette.h"
#include "plugins/ParamText.h"

#include <algorithm>

namespace
{
// The five per-row suffixes, in the order getParams writes the values and setParams reads them
// back by position.
const char* const rowKeys[] = { "State", "NameCcBoxSel", "NoteBoxSel", "VeloBoxSel", "Name" };
}

OnLoad::OnLoad (int row, DelayedMessageQueue& t) : Plugin (typeNameText, row), timer (t), presets (*this, "Trigger")
{
    setName (typeNameText);
    for (int i = 0; i < numRows; ++i)
    {
        rows[(size_t) i] = std::make_unique<OnLoadRow> (i);
        rows[(size_t) i]->onChanged = [this] { notifyChanged(); };
        addAndMakeVisible (*rows[(size_t) i]);
    }
    addAndMakeVisible (presets);
    pending.reserve (2 * numRows);
    // Registered once here and removed first in the destructor; deliver receives every message
    // this plugin queues.
    timer.addUser (*this, [this] (juce::MidiMessage& m, int id) { deliver (m, id); });
}

OnLoad::~OnLoad()
{
    // No callback runs after this; what was still due goes out now, in due order.
    timer.removeUser (*this);
    std::vector<Pending> due;
    {
        const std::lock_guard<std::mutex> guard (pendingLock);
        // The swap takes every pending message and leaves the list empty.
        due.swap (pending);
    }
    // Emitted without our lock: emitting queues, and the queue takes its lock before ours.
    std::stable_sort (due.begin(), due.end(), [] (const Pending& a, const Pending& b) { return a.dueTick < b.dueTick; });
    for (auto& p : due)
        emit (p.message);
}

ParamList OnLoad::getParams()
{
    ParamList list;
    list.reserve (5 * numRows);
    for (int i = 0; i < numRows; ++i)
    {
        const auto& row = *rows[(size_t) i];
        // The note is saved through getSavedNoteIndex, which unlike getNoteIndex does not check
        // the index against the box's current list, so a stored choice is written back unchanged.
        const juce::String values[] = { row.isRowEnabled() ? "1" : "0", row.isControllerMode() ? "1" : "0",
                                        juce::String (row.getSavedNoteIndex()), juce::String (row.getValueIndex()),
                                        rows[(size_t) i]->getNameLabel().getText() };
        for (int k = 0; k < 5; ++k)
            list.emplace_back ("Row_" + juce::String (i) + "_" + rowKeys[k], values[k]);
    }
    return list;
}

void OnLoad::setParams (ParamList& list)
{
    // Values are read by position only, the names are ignored; a short list gives empty strings
    // for the missing entries.
    auto at = [&list] (size_t i) { return i < list.size() ? list[i].second : juce::String(); };
    for (size_t i = 0; i < (size_t) numRows; ++i)
        rows[i]->apply (at (5 * i), at (5 * i + 1), at (5 * i + 2), at (5 * i + 3), at (5 * i + 4));

    // Only a plugin in a slot has somewhere to send to.
    if (onOutput != nullptr)
        firePresetLoadMessages();
}

void OnLoad::firePresetLoadMessages()
{
    for (const auto& row : rows)
    {
        if (! row->isRowEnabled())
            continue;
        const auto w = row->getNoteIndex();
        const auto b = row->getValueIndex();
        if (w < 0 || b < 0)
            continue;

        // Worked: in controller mode, index 0 and value index 63 give controller 1, value 64; in
        // note mode, index 48 gives note 60 and value index 99 gives velocity 100.
        auto message = row->isControllerMode()
                           ? juce::MidiMessage::controllerEvent (1, (w + 1) & 0x7f, (b + 1) & 0x7f)
                           : juce::MidiMessage::noteOn (1, (w + 12) & 0x7f, (juce::uint8) juce::jmin (b + 1, 127));
        emit (message);

        // With several rows enabled, one All Notes Off on channel 1 is queued per fired row.
        if (message.isNoteOn())
            schedule (juce::MidiMessage::noteOff (1, (w + 12) & 0x7f, (juce::uint8) 127), noteOffDelayMs);
        schedule (juce::MidiMessage::allNotesOff (1), allNotesOffDelayMs);
    }
}

void OnLoad::schedule (const juce::MidiMessage& message, int delayMs)
{
    int id = 0;
    {
        const std::lock_guard<std::mutex> guard (pendingLock);
        // The counter is masked to 31 bits, so the id stays a non-negative int after it wraps.
        id = (int) (nextPendingId++ & 0x7fffffffu);
        // The due tick serves only to order the destructor's drain.
        pending.push_back ({ id, timer.getScheduler().getClock().nowTick() + delayMs, message });
    }
    // Queued after our lock is released: the queue calls deliver with its own lock held.
    timer.addMessage (message, id, delayMs, *this);
}

void OnLoad::deliver (juce::MidiMessage& message, int id)
{
    {
        const std::lock_guard<std::mutex> guard (pendingLock);
        auto it = std::find_if (pending.begin(), pending.end(), [id] (const Pending& p) { return p.id == id; });
        // An id missing from the list has already left it, so its message is not sent a second
        // time.
        if (it == pending.end())
            return;
        pending.erase (it);
    }
    // Sent after the lock is released, as in the destructor.
    emit (message);
}

void OnLoad::resizePlugin()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    closeButton.setBounds (juce::Rectangle<float> (0.93f * w, 0.015f * h, 0.08f * h, 0.08f * h).toNearestInt());

    const auto title = juce::jmin (0.11f * h, h);
    const auto available = juce::jmax (0.0f, h - title - 0.13f * h);
    // Rows share 76% of the space between the title and the preset strip, and 3% of it separates
    // each row from the next. Example: h 400 gives title 44, available 304, rows about 28.9 tall
    // and steps of about 9.1.
    const auto rowH = (available - 0.24f * available) / (float) numRows;
    auto y = title + 0.015f * h;
    for (auto& row : rows)
    {
        row->setBounds (juce::Rectangle<float> (0.033f * w, y, w - 0.066f * w, rowH).toNearestInt());
        y += rowH + 0.03f * available;
    }

    const auto presetW = 0.25f * w;
    const auto presetH = 0.04f * w;
    // The preset box is centred at 53% of the width and 94% of the height, and its height follows
    // the width.
    presets.setBounds (juce::Rectangle<float> (0.53f * w - 0.5f * presetW, 0.94f * h - 0.5f * presetH, presetW, presetH)
                           .toNearestInt());
}

void OnLoad::paintPlugin (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto title = juce::jmin (0.11f * h, h);

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (0.5f * title));
    g.drawText ("Trigger", juce::Rectangle<float> (0.0f, 0.0f, w, title), juce::Justification::centred, true);

    const auto presetBox = presets.getBounds().toFloat();
    g.setFont (Fonts::regular (0.6f * presetBox.getHeight()));
    // The caption fills from the left edge up to a small gap before the preset box, right-aligned
    // against it.
    g.drawText ("Preset", presetBox.withRightX (presetBox.getX() - 0.015f * w).withLeft (0.0f),
                juce::Justification::centredRight, true);
}
