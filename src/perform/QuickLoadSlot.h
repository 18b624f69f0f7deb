#pragma once

#include "keyboard/HeldNotes.h"
#include "perform/QuickLoadServices.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** One quick-load slot: the preset file it points to, whether its preset is the one loaded
    last (selected) and whether a load waits for the keys to come up (waiting), and the two
    texts the perform page and the tablet show for it.

    Everything here runs on the message thread, except isWaiting(), which the engine reads
    from its own threads. The perform page's view draws a slot and forwards its gestures;
    the behaviour lives here. */
class QuickLoadSlot
{
public:
    static constexpr int maxDescriptionLength = 20;
    static constexpr int maxInstrumentNameLength = 30;

    /** The slot menu's items, in menu order (the separator is not an item). */
    enum MenuItem
    {
        assignExistingItem = 0,
        createNewItem = 1,
        clearSlotItem = 2
    };

    QuickLoadSlot (QuickLoadServices& services, const HeldNotes& keyboard, int slotIndex);

    /** The slot was loaded or assigned. */
    std::function<void (QuickLoadSlot&)> onSelected;
    /** The slot's file was moved to a new name. */
    std::function<void (const juce::File& oldFile, const juce::File& newFile)> onRenamed;
    /** The slot became the waiting slot, or a load now replaced whatever waited. */
    std::function<void (QuickLoadSlot&)> onWaiting;
    /** The selected or the waiting slot may have changed. */
    std::function<void()> onSelectionSync;
    /** The slot's contents changed. */
    std::function<void()> onSlotsSync;
    /** Something this slot shows changed; the view repaints it. */
    std::function<void()> onChanged;

    /** Loads the slot's preset, or marks the slot waiting while notes are held. Does
        nothing for an empty slot or one that already waits (the engine will load it). */
    void requestLoad();

    /** Points the slot at a file without loading it (restored settings, renames, Delete). */
    void setPresetFile (const juce::File& file);

    /** Rebuild the two texts from the preset file. */
    void updateDescription();
    void updateInstruments();

    /** The slot menu: item index among the real items (see MenuItem). */
    void handleMenuItem (int itemIndex);
    void assignExistingPreset();
    void createNewPreset();
    void clearSlot();

    /** Moves the preset file to a sibling named newName plus the old extension and
        re-points the slots. Refused, with nothing moved, when the slot is empty, the name
        is not a plain file name (empty, a path separator, "..", control characters) or a
        file of that name exists; whyRefused, when given, then receives the reason in words
        for the user. */
    bool rename (const juce::String& newName, juce::String* whyRefused = nullptr);

    /** Why rename() would refuse the name, in words for the user; empty when it may go ahead. */
    juce::String checkNewName (const juce::String& newName) const;

    /** A name typed for a file is only ever a file name, never a path. */
    static bool isPlainFileName (const juce::String& name);

    /** The full path of the assigned file; empty for no preset. */
    const juce::String& getPresetFile() const noexcept { return presetFile; }
    /** Whether the slot points to an existing file (not a folder): otherwise it counts as empty. */
    bool hasPreset() const;
    int getSlotIndex() const noexcept { return slotIndex; }

    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected);

    /** Any thread. */
    bool isWaiting() const noexcept { return waiting.load(); }
    void setWaiting (bool shouldWait);

    /** The name label's text: the file name without extension, empty for an empty slot. */
    const juce::String& getName() const noexcept { return nameText; }
    /** Split and voice-count summary, at most 20 characters: "L | 3 | M", "| 8 |". */
    const juce::String& getDescriptionText() const noexcept { return descriptionText; }
    /** The preset's instrument names, each cut to 30 characters, joined by ", ". */
    const juce::String& getInstrumentText() const noexcept { return instrumentText; }

    /** The description for a voice count and the two split flags. */
    static juce::String describe (int numActiveVoices, bool lowerSplitActive, bool upperSplitActive);

private:
    std::optional<PresetSummary> readSummary() const;
    void assign (const juce::File& file);
    void finishMenuCommand();
    void changed();

    QuickLoadServices& services;
    const HeldNotes& keyboard;
    juce::String presetFile;
    const int slotIndex;
    bool selected = false;
    std::atomic<bool> waiting{ false };
    juce::String nameText;
    juce::String descriptionText;
    juce::String instrumentText;

    JUCE_DECLARE_NON_COPYABLE (QuickLoadSlot)
};
