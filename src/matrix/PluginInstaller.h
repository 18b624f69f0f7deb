#pragma once

#include "matrix/MatrixModel.h"
#include "plugins/PluginContext.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** Everything that puts plugins into the matrix's slots, shared by the slot views and the
    preset reader so that a plugin behaves the same however it got there.

    A plugin in a slot reports to the matrix it lives in, never to a view: its messages go
    to MatrixModel::onPluginOutput, its edits to MatrixModel::onPluginChanged, and a
    Repeater's tempo edits to every Repeater (the shared tempo). The matrix outlives the
    plugins in its slots, so these connections cannot dangle.

    Message thread only. */
class PluginInstaller
{
public:
    enum class Kind
    {
        transposer,
        repeater,
        onLoad
    };

    /** The tempo a Repeater gets when nothing else says: */
    static constexpr int defaultTempo = 120;

    /** A new plugin of a kind for a row; tempo is only used by a Repeater. */
    static std::unique_ptr<RowPlugin> create (Kind kind, int row, int tempo, const PluginContext& context);

    /** Connects the plugin to the matrix's hooks and puts it into the slot; the plugin that
        was there is deleted (once no routing thread uses it any more). nullptr empties the slot. */
    static void load (MatrixModel& matrix, int row, int slot, std::unique_ptr<RowPlugin> plugin);

    /** The tempo of the first Repeater in row, then slot order; defaultTempo without one. */
    static int getSharedTempo (MatrixModel& matrix);
    /** Gives every Repeater the tempo (shown at once in an open editor); none of them reports
        it as an edit of its own. */
    static void setSharedTempo (MatrixModel& matrix, int bpm);

    /** The slot as its preset element "Plugin_<slot>": Type "Empty", or Type = the plugin's
        type name and a "Params" child holding getParams() as properties in list order. */
    static juce::ValueTree writeSlot (MatrixModel& matrix, int row, int slot);

    /** Applies a "Plugin_<slot>" element: "Empty" empties the slot, a Type containing
        "Transpose", "Repeater" or "OnLoad" puts a new plugin there restored from the Params
        properties in document order (missing Params: an empty list). Any other Type keeps
        what the slot holds. An OnLoad plugin is in its slot before its parameters are
        applied, so the messages it fires reach the row's output. */
    static void readSlot (MatrixModel& matrix, int row, int slot, const juce::ValueTree& element,
                          const PluginContext& context);

    static bool isValidSlot (int row, int slot) noexcept
    {
        return MatrixModel::isValidRow (row) && slot >= 0 && slot < MatrixModel::numPluginSlots;
    }

private:
    PluginInstaller() = delete;
};
