/*
 * Creates plugins by kind, connects each one to the matrix's hooks before it goes into its slot,
 * keeps every Repeater on one tempo, and turns a slot into a preset element and back. The hooks
 * are lambdas that capture the matrix and look up its std::function at call time, so hooks set
 * after a plugin is loaded still take effect. readSlot builds with create and installs with load,
 * so a plugin from a preset is connected just like one added from a view.
 */
#include "matrix/PluginInstaller.h"

#include "plugins/OnLoadTrigger.h"
#include "plugins/ParamText.h"
#include "plugins/PluginDocumentIds.h"
#include "plugins/RepeaterPattern.h"
#include "plugins/Transposer.h"

std::unique_ptr<RowPlugin> PluginInstaller::create (Kind kind, int row, int tempo, const PluginContext& context)
{
    switch (kind)
    {
        case Kind::transposer:
            return std::make_unique<Transposer> (row);
        case Kind::repeater:
            // Only the Repeater takes the tempo; the other two kinds ignore it.
            return std::make_unique<RepeaterPattern> (row, tempo, context.timer);
        case Kind::onLoad:
            return std::make_unique<OnLoadTrigger> (row, context.timer);
    }
    // Reached only for a value outside the three enumerators.
    return nullptr;
}

void PluginInstaller::load (MatrixModel& matrix, int row, int slot, std::unique_ptr<RowPlugin> plugin)
{
    if (! isValidSlot (row, slot))
        return;

    // nullptr skips the wiring, and setPlugin then empties the slot.
    if (plugin != nullptr)
    {
        // When onPluginOutput is empty at call time, the plugin's message is dropped.
        plugin->onOutput = [&matrix] (juce::MidiMessage& message, int r) {
            if (matrix.onPluginOutput != nullptr)
                matrix.onPluginOutput (message, r);
        };
        plugin->onChanged = [&matrix] {
            if (matrix.onPluginChanged != nullptr)
                matrix.onPluginChanged();
        };
        // A Repeater's tempo edit fans out to every Repeater in the matrix, including itself.
        if (auto* pattern = dynamic_cast<RepeaterPattern*> (plugin.get()))
            pattern->onTempoChanged = [&matrix] (int bpm) { setSharedTempo (matrix, bpm); };
    }

    matrix.setPlugin (row, slot, std::move (plugin));
}

int PluginInstaller::getSharedTempo (MatrixModel& matrix)
{
    // Scans row by row, then slot by slot, and returns at the first Repeater: with Repeaters at
    // (row 3, slot 2) and (row 5, slot 0), row 3's tempo is used.
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        for (int s = 0; s < MatrixModel::numPluginSlots; ++s)
        {
            const auto plugin = matrix.getPluginSlot (r, s).get();
            if (auto* pattern = dynamic_cast<RepeaterPattern*> (plugin.get()))
            {
                const auto& text = pattern->getSettings().tempo;
                // Empty tempo text gives 120; otherwise the text is converted with
                // ParamText::toInt.
                return text.isEmpty() ? defaultTempo : ParamText::toInt (text);
            }
        }
    }
    return defaultTempo;
}

void PluginInstaller::setSharedTempo (MatrixModel& matrix, int bpm)
{
    // Every Repeater in every slot receives the tempo as text.
    for (int r = 0; r < MatrixModel::numRows; ++r)
        for (int s = 0; s < MatrixModel::numPluginSlots; ++s)
            if (auto* pattern = dynamic_cast<RepeaterPattern*> (matrix.getPluginSlot (r, s).get().get()))
                pattern->applySharedTempo (juce::String (bpm));
}

juce::ValueTree PluginInstaller::writeSlot (MatrixModel& matrix, int row, int slot)
{
    // The element is named slotPrefix plus the slot number; an invalid slot and an empty slot both
    // write the empty type.
    juce::ValueTree element (PluginDocumentIds::slotPrefix + juce::String (slot));
    const auto plugin = isValidSlot (row, slot) ? matrix.getPluginSlot (row, slot).get() : nullptr;
    if (plugin == nullptr)
    {
        element.setProperty (PluginDocumentIds::type, PluginDocumentIds::emptyType, nullptr);
        return element;
    }

    element.setProperty (PluginDocumentIds::type, plugin->typeName, nullptr);
    juce::ValueTree params (PluginDocumentIds::params);
    // Parameters become properties in getParams order.
    for (const auto& [name, value] : plugin->getParams())
        params.setProperty (juce::Identifier (name), value, nullptr);
    element.appendChild (params, nullptr);
    return element;
}

void PluginInstaller::readSlot (MatrixModel& matrix, int row, int slot, const juce::ValueTree& element,
                            const PluginContext& context)
{
    if (! isValidSlot (row, slot))
        return;

    const auto type = element.getProperty (PluginDocumentIds::type).toString();
    ParamList params;
    const auto paramsElement = element.getChildWithName (PluginDocumentIds::params);
    // A missing Params child yields a tree with no properties, so the list stays empty.
    for (int i = 0; i < paramsElement.getNumProperties(); ++i)
    {
        const auto name = paramsElement.getPropertyName (i);
        params.emplace_back (name.toString(), paramsElement.getProperty (name).toString());
    }

    if (type == PluginDocumentIds::emptyType)
    {
        load (matrix, row, slot, nullptr);
    }
    else if (type.contains (Transposer::typeNameText))
    {
        auto plugin = create (Kind::transposer, row, defaultTempo, context);
        plugin->setParams (params);
        load (matrix, row, slot, std::move (plugin));
    }
    else if (type == RepeaterPattern::typeNameText)
    {
        // The Repeater starts at defaultTempo, then its saved parameters are applied.
        auto plugin = create (Kind::repeater, row, defaultTempo, context);
        plugin->setParams (params);
        load (matrix, row, slot, std::move (plugin));
    }
    else if (type == OnLoadTrigger::typeNameText)
    {
        auto plugin = create (Kind::onLoad, row, defaultTempo, context);
        // The raw pointer is taken before the move, because plugin is empty afterwards.
        auto* trigger = plugin.get();
        load (matrix, row, slot, std::move (plugin));
        // Parameters are applied after the plugin is installed, so the messages it fires go
        // through its onOutput hook to the row's output.
        trigger->setParams (params);
    }
}
