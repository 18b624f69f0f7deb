#include "matrix/MatrixModel.h"

MatrixModel::MatrixModel()
{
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
    numActiveVoices.store (juce::jlimit (0, numVoices, n));
    if (onVoicesChanged != nullptr)
        onVoicesChanged();
    if (onStateChanged != nullptr)
        onStateChanged();
}

void MatrixModel::setSplitActive (int voice, bool on, bool notify)
{
    if (voice == lowerSplitVoice)
        lowerSplitActive.store (on);
    else if (voice == upperSplitVoice)
        upperSplitActive.store (on);
    else
        return;

    if (notify && onSplitChanged != nullptr)
        onSplitChanged (voice, on);
}

void MatrixModel::setPolyRange (int start, int end)
{
    polyStart.store (start);
    polyEnd.store (juce::jmax (start, end));
}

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
    return const_cast<MatrixModel*> (this)->cellFor (row, voice);
}

bool MatrixModel::getCell (int row, int voice) const noexcept
{
    auto* c = cellFor (row, voice);
    return c != nullptr && c->load();
}

void MatrixModel::setCell (int row, int voice, bool on, bool notify)
{
    if (auto* c = cellFor (row, voice))
    {
        c->store (on);
        if (notify && onCellChanged != nullptr)
            onCellChanged (row, voice);
    }
}

int MatrixModel::getPort (int row) const noexcept
{
    return isValidRow (row) ? ports[(size_t) row].load() : 0;
}

void MatrixModel::setPort (int row, int port)
{
    if (isValidRow (row))
        ports[(size_t) row].store (juce::jlimit (0, numRows, port));
}

juce::String MatrixModel::getInstrumentName (int row) const
{
    if (! isValidRow (row))
        return {};
    const std::lock_guard<std::mutex> lock (nameLock);
    return names[(size_t) row];
}

void MatrixModel::setInstrumentName (int row, const juce::String& name)
{
    if (! isValidRow (row))
        return;
    const std::lock_guard<std::mutex> lock (nameLock);
    names[(size_t) row] = name;
}

void MatrixModel::getTargetsForVoice (int voice, Targets& result) const
{
    result.ports.clear();
    result.rows.clear();
    if (voice < lowerSplitVoice || voice > upperSplitVoice)
        return;

    for (int r = 0; r < numRows; ++r)
    {
        if (getCell (r, voice))
        {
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
    const auto active = getNumActiveVoices();
    for (int r = 0; r < numRows; ++r)
    {
        for (int v = 0; v < active; ++v)
        {
            if (getCell (r, v))
            {
                rows.push_back (r);
                break;
            }
        }
    }
    return rows;
}

bool MatrixModel::runPluginChain (int row, juce::MidiMessage& message) const
{
    if (! isValidRow (row))
        return true;
    return ::runPluginChain (getPluginSlots (row), numPluginSlots, message);
}

void MatrixModel::clear()
{
    if (closePluginEditor != nullptr)
        closePluginEditor();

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
        setPort (r, r + 1);
        for (auto& slot : plugins[(size_t) r])
            slot.set (nullptr);
        setInstrumentName (r, {});
    }

    setNumActiveVoices (1);
    setSplitActive (lowerSplitVoice, false, true);
    setSplitActive (upperSplitVoice, false, true);

    if (onCleared != nullptr)
        onCleared();
}
