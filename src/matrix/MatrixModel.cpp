/*
 * Holds the routing set-up in atomics that the setters change on the message thread. Each setter
 * clamps or checks its input, swaps the new value in with exchange, and tells the listeners only
 * when the old value differed. Every cell access goes through cellFor: voice -1 and 8 map to the
 * split columns, 0..7 map to the grid, and anything else gives nullptr. A cell read or write on a
 * bad row or voice is therefore false or a no-op. clear() drives the setters back to an empty
 * set-up, so views hear the reset through their usual callbacks.
 */
#include "matrix/MatrixModel.h"

MatrixModel::MatrixModel()
{
    // Every cell and split cell starts off, row r gets port r + 1 (row 0 port 1, row 31 port 32),
    // and each row gets the name "Name".
    for (int r = 0; r < numRows; ++r)
    {
        for (auto& c : cells[(size_t) r])
            c.store (false);
        lowerSplit[(size_t) r].store (false);
        upperSplit[(size_t) r].store (false);
        ports[(size_t) r].store (r + 1);
        names[(size_t) r] = "Name";
    }
}

void MatrixModel::setNumActiveVoices (int n)
{
    // Out-of-range counts are clamped: 12 becomes 8, -3 becomes 0.
    n = juce::jlimit (0, numVoices, n);
    // exchange returns the previous value, so listeners hear only a real change; the two hooks
    // below run on every call, changed or not.
    if (numActiveVoices.exchange (n) != n)
        listeners.call ([] (Listener& l) { l.numActiveVoicesChanged(); });
    if (onVoicesChanged != nullptr)
        onVoicesChanged();
    if (onStateChanged != nullptr)
        onStateChanged();
}

void MatrixModel::setSplitActive (int voice, bool on, bool notify)
{
    // Only the two split columns have an activity flag; any other voice is ignored.
    auto* flag = voice == lowerSplitVoice ? &lowerSplitActive : voice == upperSplitVoice ? &upperSplitActive : nullptr;
    if (flag == nullptr)
        return;
    if (flag->exchange (on) != on)
        listeners.call ([voice] (Listener& l) { l.splitActiveChanged (voice); });

    // notify gates only the hook; listeners hear any change regardless.
    if (notify && onSplitChanged != nullptr)
        onSplitChanged (voice, on);
}

void MatrixModel::setPolyRange (int start, int end)
{
    // end is raised to start when it lies below it: (60, 40) stores (60, 60). start itself is not
    // limited.
    end = juce::jmax (start, end);
    // Both exchanges run as separate statements, so both values are stored even when the first one
    // already differs.
    const bool startChanged = polyStart.exchange (start) != start;
    const bool endChanged = polyEnd.exchange (end) != end;
    if (startChanged || endChanged)
        listeners.call ([] (Listener& l) { l.polyRangeChanged(); });
}

// Maps a (row, voice) pair to its storage, or nullptr when the row or voice is outside the grid
// and both split columns.
std::atomic<bool>* MatrixModel::cellFor (int row, int voice) noexcept
{
    if (! isValidRow (row))
        return nullptr;
    if (voice == lowerSplitVoice)
        return &lowerSplit[(size_t) row];
    if (voice == upperSplitVoice)
        return &upperSplit[(size_t) row];
    if (voice >= 0 && voice < numVoices)
        return &cells[(size_t) row][(size_t) voice];
    return nullptr;
}

const std::atomic<bool>* MatrixModel::cellFor (int row, int voice) const noexcept
{
    // Forwards to the non-const lookup so the mapping lives in one place; the pointer handed back
    // is const again.
    return const_cast<MatrixModel*> (this)->cellFor (row, voice);
}

bool MatrixModel::getCell (int row, int voice) const noexcept
{
    auto* c = cellFor (row, voice);
    // An invalid row or voice reads as off.
    return c != nullptr && c->load();
}

void MatrixModel::setCell (int row, int voice, bool on, bool notify)
{
    if (auto* c = cellFor (row, voice))
    {
        // As elsewhere, listeners hear only a change, while notify gates only onCellChanged.
        if (c->exchange (on) != on)
            listeners.call ([row, voice] (Listener& l) { l.cellChanged (row, voice); });
        if (notify && onCellChanged != nullptr)
            onCellChanged (row, voice);
    }
}

int MatrixModel::getPort (int row) const noexcept
{
    // An invalid row reports port 0.
    return isValidRow (row) ? ports[(size_t) row].load() : 0;
}

void MatrixModel::setPort (int row, int port)
{
    if (! isValidRow (row))
        return;
    // The port is kept to 0..32: 40 becomes 32, -1 becomes 0.
    port = juce::jlimit (0, numRows, port);
    if (ports[(size_t) row].exchange (port) != port)
        listeners.call ([row] (Listener& l) { l.portChanged (row); });
}

juce::String MatrixModel::getInstrumentName (int row) const
{
    if (! isValidRow (row))
        return {};
    // Names are juce::String rather than atomics, so the mutex guards reads from other threads
    // against the writer.
    const std::lock_guard<std::mutex> lock (nameLock);
    return names[(size_t) row];
}

void MatrixModel::setInstrumentName (int row, const juce::String& name)
{
    if (! isValidRow (row))
        return;
    {
        // The lock is scoped so that listeners are called after it is released; std::mutex is not
        // recursive, so a listener that calls getInstrumentName would otherwise block. An
        // unchanged name returns without telling anyone.
        const std::lock_guard<std::mutex> lock (nameLock);
        if (names[(size_t) row] == name)
            return;
        names[(size_t) row] = name;
    }
    listeners.call ([row] (Listener& l) { l.instrumentNameChanged (row); });
}

void MatrixModel::setPlugin (int row, int slot, std::unique_ptr<RowPlugin> plugin)
{
    if (! isValidRow (row) || slot < 0 || slot >= numPluginSlots)
        return;
    // Unlike the other setters, this tells the listeners on every call, even when the slot was
    // already empty.
    plugins[(size_t) row][(size_t) slot].set (std::move (plugin));
    listeners.call ([row, slot] (Listener& l) { l.pluginSlotChanged (row, slot); });
}

void MatrixModel::getTargetsForVoice (int voice, Targets& result) const
{
    result.ports.clear();
    result.rows.clear();
    // The range -1..8 covers both split columns and all eight voices; anything else leaves both
    // lists empty.
    if (voice < lowerSplitVoice || voice > upperSplitVoice)
        return;

    for (int r = 0; r < numRows; ++r)
    {
        if (getCell (r, voice))
        {
            // push_back allocates only when the caller's lists lack room, which keeps this usable
            // from engine threads.
            result.ports.push_back (getPort (r));
            result.rows.push_back (r);
        }
    }
}

void MatrixModel::getSplitRows (int voice, std::vector<int>& result) const
{
    result.clear();
    if (voice != lowerSplitVoice && voice != upperSplitVoice)
        return;
    for (int r = 0; r < numRows; ++r)
        if (getCell (r, voice))
            result.push_back (r);
}

std::vector<int> MatrixModel::getUsedRows() const
{
    std::vector<int> rows;
    // The count is read once, so the whole scan uses one value; the split columns are never looked
    // at. With 2 active voices, a row on only in voice 4 is left out.
    const auto active = getNumActiveVoices();
    for (int r = 0; r < numRows; ++r)
    {
        for (int v = 0; v < active; ++v)
        {
            if (getCell (r, v))
            {
                rows.push_back (r);
                // Stops at the first active voice that is on, so each row appears once.
                break;
            }
        }
    }
    return rows;
}

bool MatrixModel::runPluginChain (int row, juce::MidiMessage& message) const
{
    // For an invalid row the message passes through unchanged (true means it was not swallowed).
    if (! isValidRow (row))
        return true;
    return ::runPluginChain (getPluginSlots (row), numPluginSlots, message);
}

void MatrixModel::clear()
{
    // The open editor is closed before any plugin is taken out of its slot.
    if (closePluginEditor != nullptr)
        closePluginEditor();

    // notify false suppresses onCellChanged for each cell, but listeners still hear every cell
    // that changes.
    for (int r = 0; r < numRows; ++r)
        for (int v = 0; v < numVoices; ++v)
            setCell (r, v, false, false);

    for (int r = 0; r < numRows; ++r)
    {
        setCell (r, lowerSplitVoice, false, false);
        setCell (r, upperSplitVoice, false, false);
    }

    for (int r = 0; r < numRows; ++r)
    {
        // Ports return to r + 1 as in the constructor; names become empty rather than "Name".
        setPort (r, r + 1);
        // Only filled slots are emptied, because setPlugin notifies listeners even for an empty
        // slot.
        for (int k = 0; k < numPluginSlots; ++k)
            if (! plugins[(size_t) r][(size_t) k].isEmpty())
                setPlugin (r, k, nullptr);
        setInstrumentName (r, {});
    }

    // One voice stays active, and both splits are switched off with notify so that onSplitChanged
    // runs; the poly range is left as it is.
    setNumActiveVoices (1);
    setSplitActive (lowerSplitVoice, false, true);
    setSplitActive (upperSplitVoice, false, true);

    // Runs last, once every value is back at its reset state.
    if (onCleared != nullptr)
        onCleared();
}
