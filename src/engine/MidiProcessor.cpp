/*
 * Routes every incoming MIDI message to output ports. First it counts held keys and checks power,
 * bypass and the quick-load controller. Then notes go to the mono stage, the poly stage or a split
 * column, and other channel messages go to every active voice's rows. The stages feed their
 * results back through sendFromRow, the row's plugins and the delayed queue. sendToPort records
 * the data bytes and channels each port got, so silence and sendAllNotesOff can end them. endCheck
 * posts a waiting quick-load once no key or pedal is down, and device polls or backend reports
 * keep the open inputs in step with the ticked list.
 */
#include "engine/MidiProcessor.h"

namespace
{
/** Note-on or note-off with all three bytes: other lengths are not notes. */
bool isCompleteNote (const juce::MidiMessage& m)
{
    // Requiring three bytes keeps the note number and velocity reads inside the message.
    return m.getRawDataSize() >= 3 && m.isNoteOnOrOff();
}

/** Messages the voice stages pass on besides notes. */
bool isContinuousMessage (const juce::MidiMessage& m)
{
    const auto size = m.getRawDataSize();
    // Controllers and pitch wheel need a status byte and two data bytes; channel pressure needs
    // only one data byte.
    return (m.isController() && size >= 3) || (m.isPitchWheel() && size >= 3) || (m.isChannelPressure() && size >= 2);
}

/** The engine's thread-local scratch lists, so routing does not allocate. */
struct RoutingScratch
{
    RoutingScratch()
    {
        // Reserving numRows up front means filling these lists for any matrix never grows them on
        // an input thread.
        targets.ports.reserve (MatrixModel::numRows);
        targets.rows.reserve (MatrixModel::numRows);
        rows.reserve (MatrixModel::numRows);
    }
    MatrixModel::Targets targets;
    std::vector<int> rows;
};

RoutingScratch& scratch()
{
    // Each thread gets its own instance, so concurrent input threads never share the lists.
    thread_local RoutingScratch s;
    return s;
}
} // namespace

MidiProcessor::MidiProcessor (Context c)
    : settings (c.settings),
      matrix (c.matrix),
      switches (c.switches),
      keyboard (c.keyboard),
      inputs (c.inputs),
      inputBackend (c.inputBackend),
      outputs (c.outputs),
      timer (c.timer),
      clock (c.timer.getScheduler().getClock()),
      mono (c.matrix, c.settings, c.timer),
      poly (c.matrix, c.settings, c.timer)
{
    // Both stages hand their results back here, so every row's output takes the same plugin and
    // port path.
    mono.output = [this] (juce::MidiMessage& m, int row) { sendFromRow (m, row); };
    poly.output = [this] (juce::MidiMessage& m, int row) { sendFromRow (m, row); };

    matrix.onVoicesChanged = [this] { recomputeMode(); };

    // Registers as a queue user. The queue later calls deliverToPort for each message whose time
    // has come, with the port index given to sendToPort.
    timer.addUser (*this, [this] (juce::MidiMessage& m, int port) { deliverToPort (m, port); });

    settings.onLoopbackChanged = [this] (bool on) { setLoopbackEnabled (on); };
    // Takes the current setting at once, since the callback only reports later changes.
    setLoopbackEnabled (settings.isLoopbackOn());
    inputs.onSelectionChanged = [this] { applyInputSelection(); };

    // The first look comes a second after the start, as it always has; a backend that tells
    // of its changes is not looked at again until it does.
    devicePoll = std::make_unique<MessageThreadTicker> (1000, [this] { pollInputDevices(); });
    // The flag is cleared as the posted job starts, so a report that arrives while the poll itself
    // runs posts a fresh job.
    inputBackend.setChangeListener ([this] {
        // One look serves every report that comes before it.
        if (inputListChangePosted.exchange (true))
            return;
        postWhileAlive ([this] {
            inputListChangePosted.store (false);
            pollInputDevices();
        });
    });
}

MidiProcessor::~MidiProcessor()
{
    // Cleared first, so any job already posted through postWhileAlive finds it false and does
    // nothing.
    alive->store (false);
    // The backend may call its listener on any thread, so it is detached before the members the
    // listener touches go away.
    inputBackend.setChangeListener (nullptr);
    devicePoll.reset();
    // After this the queue no longer calls deliverToPort on this object.
    timer.removeUser (*this);
    poly.setActive (false);
    // Each device is stopped before the list destroys it, so no input thread is left calling into
    // this processor.
    for (auto& input : openInputs)
        input.device->stop();
    openInputs.clear();
}

void MidiProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    processIncomingMidiMessage (message);
}

void MidiProcessor::processIncomingMidiMessage (const juce::MidiMessage& message)
{
    // The keyboard model counts the held notes (power on or off) for the slots to wait on.
    const bool note = isCompleteNote (message);
    // Sustain is controller 64. Like notes, it reaches the keyboard model before the power check,
    // so the counts stay right while power is off.
    const bool isSustain = message.isController() && message.getRawDataSize() >= 3 && message.getControllerNumber() == 64;
    if (note || isSustain)
        keyboard.processMessage (message);

    // With power off nothing is routed and no slot check is made.
    if (! switches.isPowerOn())
        return;

    if (message.isController() && message.getRawDataSize() >= 3)
    {
        if (isSustain)
        {
            // Only the pedal value is kept here; the message still goes on to be routed like any
            // other controller.
            sustainValue = message.getControllerValue();
        }
        else if (message.getControllerNumber() == 31)
        {
            // Controller 31 selects a quick-load slot by its value (0 to 127). The request is made
            // on the message thread, and the message itself is not forwarded.
            const auto slot = message.getControllerValue();
            postWhileAlive ([this, slot] {
                if (auto* target = quickLoad.load())
                    target->requestLoad (slot);
            });
            return;
        }
    }

    auto m = message;
    // Only channel messages (status below 0xf0) are moved to channel 1; system messages keep their
    // bytes.
    if (m.getRawDataSize() > 0 && m.getRawData()[0] < 0xf0)
        m.setChannel (1);

    // Bypass forwards the original, unmoved message to each of the 32 ports, skipping the stages
    // and the matrix.
    if (switches.isBypassOn())
    {
        for (int p = 0; p < numPorts; ++p)
            sendToPort (message, p);
        endCheck();
        return;
    }

    auto& s = scratch();
    const auto [lowerActive, upperActive] = matrix.getSplitStates();
    const auto [start, end] = matrix.getPolyRange();

    // Mode 0 means one active voice (see recomputeMode).
    if (mode.load() == 0)
    {
        auto& humanizer = mono.getHumanizer();
        if (note)
        {
            const auto n = m.getNoteNumber();
            // In mono mode, split notes lie strictly outside the poly range. With a range of 48 to
            // 72, note 47 goes to an active lower split and 73 to an active upper split, while 48
            // and 72 go to the stage.
            if (lowerActive && n < start)
                sendToSplit (humanizer, m, MatrixModel::lowerSplitVoice);
            else if (upperActive && n > end)
                sendToSplit (humanizer, m, MatrixModel::upperSplitVoice);
            else
            {
                mono.processNote (m);
            }
        }
        else if (isContinuousMessage (m))
        {
            // Controllers reach voice 0's rows plus each active split.
            matrix.getTargetsForVoice (0, s.targets);
            sendToRows (humanizer, m, s.targets.rows);
            if (lowerActive)
                sendToSplit (humanizer, m, MatrixModel::lowerSplitVoice);
            if (upperActive)
                sendToSplit (humanizer, m, MatrixModel::upperSplitVoice);
        }
    }
    else
    {
        auto& humanizer = poly.getSplitHumanizer();
        // Keeps the upper boundary above start. With start 60 and end 60 it becomes 61, so 60 goes
        // to an active lower split, 61 and up to an active upper split, and no note matches both.
        const auto endPrime = juce::jmax (start + 1, end);
        if (note)
        {
            const auto n = m.getNoteNumber();
            // Here the boundaries are inclusive: with a range of 48 to 72, an active lower split
            // takes 48 and below, and an active upper split takes 72 and up.
            if (n <= start && lowerActive)
                sendToSplit (humanizer, m, MatrixModel::lowerSplitVoice);
            else if (n >= endPrime && upperActive)
                sendToSplit (humanizer, m, MatrixModel::upperSplitVoice);
            else
            {
                poly.processNote (m);
            }
        }
        else if (isContinuousMessage (m))
        {
            // The voice count is read again after each voice: a preset may change it meanwhile.
            for (int v = 0; v < matrix.getNumActiveVoices(); ++v)
            {
                matrix.getTargetsForVoice (v, s.targets);
                sendToRows (humanizer, m, s.targets.rows);
            }
            if (lowerActive)
                sendToSplit (humanizer, m, MatrixModel::lowerSplitVoice);
            if (upperActive)
                sendToSplit (humanizer, m, MatrixModel::upperSplitVoice);
        }
    }

    // Any routed message may be the release that leaves no key or pedal down.
    endCheck();
}

void MidiProcessor::sendToSplit (Humanizer& humanizer, const juce::MidiMessage& m, int splitVoice)
{
    // Uses the scratch rows list rather than s.targets, which the caller may still be reading.
    auto& rows = scratch().rows;
    matrix.getSplitRows (splitVoice, rows);
    sendToRows (humanizer, m, rows);
}

void MidiProcessor::sendToRows (Humanizer& humanizer, const juce::MidiMessage& m, const std::vector<int>& rows)
{
    // An empty row list never reaches the humanizer.
    if (! rows.empty())
        humanizer.sendToRows (m, rows);
}

void MidiProcessor::sendFromRow (juce::MidiMessage& message, int row)
{
    if (! MatrixModel::isValidRow (row))
        return;
    // A plugin chain that returns false consumes the message, and nothing goes to the port.
    if (! matrix.runPluginChain (row, message))
        return;
    sendRowOutput (message, row);
}

void MidiProcessor::sendRowOutput (const juce::MidiMessage& message, int row)
{
    // The matrix numbers ports from 1, with 0 or less meaning no port; port 3 becomes index 2.
    const auto port = matrix.getPort (row);
    if (port <= 0)
        return;
    sendToPort (message, port - 1);
}

void MidiProcessor::sendToPort (const juce::MidiMessage& message, int portIndex)
{
    // Checks against the fixed 32 slots; whether a port is connected is checked only at delivery.
    if (portIndex < 0 || portIndex >= numPorts)
        return;

    // On the bytes: this runs for every row of every message.
    const auto* bytes = message.getRawData();
    const auto size = message.getRawDataSize();
    const auto type = size > 0 ? (bytes[0] & 0xf0) : 0;
    // A note-on with velocity 0 counts as a note-off.
    const bool noteOff = size >= 3 && (type == 0x80 || (type == 0x90 && bytes[2] == 0));
    // Note-offs wait the analysis time plus one, truncated by the cast, so a wait time of 20.4
    // gives a delay of 21. Everything else is queued with no delay.
    const auto delay = noteOff ? (int) (settings.getWaitTime() + 1.0f) : 0;
    timer.addMessage (message, portIndex, delay, *this);

    if (size >= 2)
    {
        // The first data byte is kept for every message of two or more bytes, whether a note
        // number or a controller number. The bitset keeps each value once, so there are at most
        // 128 entries and order cannot overflow.
        const auto value = (juce::uint8) (bytes[1] & 0x7f);
        const std::lock_guard<std::mutex> guard (sentNotesLock);
        auto& list = sentNotes[(size_t) portIndex];
        if (! list.present[value])
        {
            list.present.set (value);
            list.order[(size_t) list.count++] = value;
        }
        // Only channel messages mark their channel; system messages with data bytes are recorded
        // without one.
        if (bytes[0] >= 0x80 && bytes[0] < 0xf0)
            list.channels.set ((size_t) (bytes[0] & 0x0f));
    }

    endCheck();
}

void MidiProcessor::deliverToPort (juce::MidiMessage& message, int portIndex)
{
    // Messages for ports that were queued but are not connected now are dropped here.
    if (portIndex < 0 || portIndex >= outputs.getNumConnectedPorts())
        return;
    // The moment it is meant for, not the one this pass got round to it.
    const auto moment = clock.toSteadyTime (timer.getDeliveryTime());
    outputs.sendToPort (portIndex, message.getRawData(), message.getRawDataSize(), moment);
}

void MidiProcessor::sendAllNotesOff()
{
    const auto connected = outputs.getNumConnectedPorts();
    const auto now = clock.toSteadyTime (clock.nowMs());
    for (int p = 0; p < numPorts; ++p)
    {
        // Each port's record is copied and cleared under the lock, then sent from the copy, so the
        // lock is not held while writing to the outputs.
        SentNotes sent;
        {
            const std::lock_guard<std::mutex> guard (sentNotesLock);
            sent = sentNotes[(size_t) p];
            sentNotes[(size_t) p] = {};
        }

        // Unconnected ports still have their record cleared.
        if (p >= connected)
            continue;

        // Channel 1 always; the others only where something was sent on them.
        for (int channel = 0; channel < 16; ++channel)
        {
            // For example, notes 60 and 64 sent on channels 1 and 3 give, on each of those
            // channels, two note-offs and one all-notes-off (controller 123): six messages in all.
            if (channel > 0 && ! sent.channels[(size_t) channel])
                continue;
            for (int i = 0; i < sent.count; ++i)
            {
                const juce::uint8 noteOff[] = { (juce::uint8) (0x80 | channel), sent.order[(size_t) i], 0x7f };
                outputs.sendToPort (p, noteOff, 3, now);
            }
            const juce::uint8 allNotesOff[] = { (juce::uint8) (0xb0 | channel), 0x7b, 0x00 };
            outputs.sendToPort (p, allNotesOff, 3, now);
        }
    }
}

std::vector<int> MidiProcessor::getSentNotes (int portIndex)
{
    std::vector<int> result;
    if (portIndex < 0 || portIndex >= numPorts)
        return result;
    // The copy is made under the lock because sendToPort adds to the lists from engine threads.
    const std::lock_guard<std::mutex> guard (sentNotesLock);
    const auto& list = sentNotes[(size_t) portIndex];
    for (int i = 0; i < list.count; ++i)
        result.push_back (list.order[(size_t) i]);
    return result;
}

void MidiProcessor::endCheck()
{
    // Both the held-note count and the pedal value must be zero before a waiting slot is looked
    // at.
    if (keyboard.heldNoteCount.load() == 0 && sustainValue.load() == 0)
        changePresetDelayed();
}

void MidiProcessor::changePresetDelayed()
{
    // Posting is only worth it when a slot waits. End checks that come while a job is
    // still on its way join that job, so one release of the keys loads one slot.
    auto* target = quickLoad.load();
    if (target == nullptr || ! target->hasWaitingSlot())
        return;
    // The flag is cleared as the job starts, so an end check after that point posts a new job.
    if (presetJobPosted.exchange (true))
        return;

    postWhileAlive ([this] {
        presetJobPosted.store (false);
        auto* slots = quickLoad.load();
        // The slot state is read again on the message thread. If nothing loaded, the sound and the
        // matrix listeners are left alone.
        if (slots == nullptr || ! slots->loadFirstWaitingSlot())
            return;
        // A loaded slot first ends whatever the old setup still sounds, and only then do listeners
        // hear of the change.
        silence();
        if (matrix.onStateChanged != nullptr)
            matrix.onStateChanged();
    });
}

void MidiProcessor::postWhileAlive (std::function<void()> job)
{
    // The lambda holds only a weak pointer. Once the processor is destroyed the shared flag is
    // freed and lock returns null; during destruction the flag reads false.
    juce::MessageManager::callAsync ([weakAlive = std::weak_ptr<std::atomic<bool>> (alive), job = std::move (job)] {
        if (const auto stillAlive = weakAlive.lock(); stillAlive != nullptr && stillAlive->load())
            job();
    });
}

void MidiProcessor::recomputeMode()
{
    const auto n = matrix.getNumActiveVoices();
    // One voice selects mono; any other count, zero included, selects poly.
    mode.store (n == 1 ? 0 : 1);
    // Both stages forget their notes whichever mode is chosen, and only the poly stage is set
    // active in poly mode.
    mono.reset();
    poly.reset();
    poly.setActive (mode.load() == 1);
}

void MidiProcessor::pollInputDevices()
{
    const auto polling = inputBackend.needsPolling();
    // Starts or stops the ticker only when the backend's answer differs from the last one acted
    // on.
    if (polling != devicePollRunning)
    {
        devicePollRunning = polling;
        if (polling)
            devicePoll->start();
        else
            devicePoll->stop();
    }

    // Names containing the fixed substring are left out. The list is sorted case-sensitively so
    // that equal sets compare equal whatever order they were reported in.
    juce::StringArray names;
    for (const auto& name : inputBackend.getDeviceNames())
        if (! name.contains ("Partivox"))
            names.add (name);
    names.sort (false);

    if (names == availableInputs)
        return;

    // Ticked names missing from the new list are saved before the list model receives the new
    // names.
    if (areVanishingInputsComingBack != nullptr && areVanishingInputsComingBack())
        for (int i = 0; i < inputs.getNumItems(); ++i)
            if (inputs.getItem (i).selected && ! names.contains (inputs.getItem (i).name))
                inputsToReopen.addIfNotAlreadyThere (inputs.getItem (i).name);

    availableInputs = names;
    inputs.setDeviceNames (availableInputs);

    // A device unplugged while keys were down takes their note-offs with it.
    const auto before = openInputs.size();
    // Each open input whose name is gone is stopped and dropped. If any was, held notes are
    // released, since their note-offs can no longer come.
    openInputs.erase (std::remove_if (openInputs.begin(), openInputs.end(),
                                      [this] (OpenInput& input) {
                                          if (availableInputs.contains (input.name))
                                              return false;
                                          input.device->stop();
                                          return true;
                                      }),
                      openInputs.end());
    if (openInputs.size() != before)
        releaseHeldNotes();

    bool reticked = false;
    // Walks backwards so removing entry i leaves the entries still to visit in place. Names not
    // back yet stay for a later poll.
    for (int i = inputsToReopen.size(); --i >= 0;)
    {
        const auto index = inputs.indexOf (inputsToReopen[i]);
        if (index < 0)
            continue;
        inputs.setSelected (index, true, false);
        inputsToReopen.remove (i);
        reticked = true;
    }
    // Opens all the re-ticked devices in one pass.
    if (reticked)
        applyInputSelection();

    if (onInputDevicesChanged != nullptr)
        onInputDevicesChanged();
}

void MidiProcessor::releaseHeldNotes()
{
    // Clearing the pedal and the keyboard first lets the endCheck at the end see no key down and
    // load a waiting slot.
    sustainValue.store (0);
    keyboard.releaseAll();
    silence();
    endCheck();
}

void MidiProcessor::silence()
{
    // The stages' humanizers first: what they still hand over goes into this queue.
    mono.silence();
    poly.silence();
    // Queued port messages, delayed note-offs included, are dropped rather than sent, and
    // sendAllNotesOff then covers every recorded note.
    timer.discardQueued (*this);
    sendAllNotesOff();
}

bool MidiProcessor::isInputOpen (const juce::String& name) const
{
    return std::any_of (openInputs.begin(), openInputs.end(), [&] (const OpenInput& i) { return i.name == name; });
}

void MidiProcessor::applyInputSelection()
{
    for (int i = 0; i < inputs.getNumItems(); ++i)
    {
        const auto item = inputs.getItem (i);

        if (! item.selected)
        {
            bool closed = false;
            // Walks every open entry so all entries with this name are closed. Erasing through
            // base() of the next reverse iterator removes the current element and yields a reverse
            // iterator to the one before it.
            for (auto it = openInputs.rbegin(); it != openInputs.rend();)
            {
                if (it->name == item.name)
                {
                    it->device->stop();
                    it = decltype (it) (openInputs.erase (std::next (it).base()));
                    closed = true;
                }
                else
                {
                    ++it;
                }
            }
            if (closed)
                releaseHeldNotes();
            continue;
        }

        if (isInputOpen (item.name))
            continue;

        // This processor is the callback, so an opened device's messages arrive in
        // handleIncomingMidiMessage.
        if (auto device = inputBackend.open (item.name, *this))
        {
            device->start();
            openInputs.push_back ({ item.name, std::move (device) });
            continue;
        }

        // A failed open is reported and the item unticked, so later passes do not retry it until
        // it is ticked again.
        if (onInputOpenFailed != nullptr)
            onInputOpenFailed();
        inputs.setSelected (i, false, false);
    }
}
