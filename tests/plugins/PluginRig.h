#pragma once

#include "engine/EngineFixture.h"
#include "matrix/PluginInstaller.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace partivox::test
{
/** One message a plugin sent of its own, with the tick it was sent on. */
struct PluginOutput
{
    int64_t tick;
    int row;
    std::vector<juce::uint8> bytes;

    bool isNoteOn() const { return bytes.size() == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0; }
    bool isNoteOff() const { return bytes.size() == 3 && ((bytes[0] & 0xf0) == 0x80 || ((bytes[0] & 0xf0) == 0x90 && bytes[2] == 0)); }
    bool isController() const { return bytes.size() == 3 && (bytes[0] & 0xf0) == 0xb0; }
};

/** The engine on a manual clock with the matrix's plugin output connected as the program
    connects it (to the row's port, past the plugins) and recorded on the way. */
struct PluginRig : EngineRig
{
    PluginRig()
    {
        matrix.onPluginOutput = [this] (juce::MidiMessage& m, int row) {
            {
                const std::lock_guard<std::mutex> guard (lock);
                pluginOutputs.push_back ({ clock.nowTick(), row, bytesOf (m) });
            }
            processor.sendRowOutput (m, row);
        };
    }

    ~PluginRig()
    {
        // The plugins go before the engine they send to.
        for (int r = 0; r < MatrixModel::numRows; ++r)
            for (int s = 0; s < MatrixModel::numPluginSlots; ++s)
                matrix.getPluginSlot (r, s).set (nullptr);
        matrix.onPluginOutput = nullptr;
    }

    PluginContext context() { return { timer }; }

    template <typename T>
    T& load (int row, int slot, std::unique_ptr<T> plugin)
    {
        auto& ref = *plugin;
        PluginInstaller::load (matrix, row, slot, std::move (plugin));
        return ref;
    }

    /** A routed message for a row, as a voice stage hands it over. */
    void toRow (int row, juce::MidiMessage m) { processor.sendFromRow (m, row); }

    std::vector<PluginOutput> takePluginOutputs()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::exchange (pluginOutputs, {});
    }

    std::mutex lock;
    std::vector<PluginOutput> pluginOutputs;
};

inline std::vector<int64_t> ticksOf (const std::vector<PluginOutput>& outputs, bool (PluginOutput::*kind)() const)
{
    std::vector<int64_t> ticks;
    for (const auto& o : outputs)
        if ((o.*kind)())
            ticks.push_back (o.tick);
    return ticks;
}

inline std::vector<int> velocitiesOfNoteOns (const std::vector<PluginOutput>& outputs)
{
    std::vector<int> v;
    for (const auto& o : outputs)
        if (o.isNoteOn())
            v.push_back (o.bytes[2]);
    return v;
}
} // namespace partivox::test
