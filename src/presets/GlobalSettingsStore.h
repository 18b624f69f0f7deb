#pragma once

#include "files/AtomicFile.h"
#include "settings/InputDeviceListModel.h"
#include "settings/SettingsModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps, between runs, everything that is not part of a preset: the active inputs, the
    loopback switch, the humanizer and poly timings, zoom and window size, the
    quick-load slots and the browser remote's switch. Written when the program closes, read when it has been built.
    Message thread only. */
class GlobalSettingsStore : private InputDeviceListModel::Listener
{
public:
    /** What it reads and sets besides the settings and the input list. */
    struct Hooks
    {
        /** Number of quick-load slots, a slot's preset file, and giving a slot a file. */
        std::function<int()> getNumSlots;
        std::function<juce::File (int)> getSlotFile;
        std::function<void (int, const juce::File&)> setSlotFile;
        /** The main window's size, and setting it from fractions of the usable display area. */
        std::function<juce::Rectangle<int>()> getWindowSize;
        std::function<void (float, float)> setCurrentWindowSize;
        /** The usable area of the main display, in pixels. */
        std::function<juce::Rectangle<int>()> getDisplayArea;
        /** The browser remote's switch and port. A file without them (written by an earlier
            build) turns the remote on at its default port, given as 0. */
        std::function<bool()> isWebRemoteOn;
        std::function<int()> getWebRemotePort;
        std::function<void (bool on, int port)> setWebRemote;
        /** Ticked inputs that are not listed now because their server went; they are
            ticked again when it is back, and kept in the file meanwhile. */
        std::function<juce::StringArray()> getInputsAwaitingTheirServer;
    };

    GlobalSettingsStore (SettingsModel& settings, InputDeviceListModel& inputs, Hooks hooks);
    ~GlobalSettingsStore() override;
    GlobalSettingsStore (const GlobalSettingsStore&) = delete;
    GlobalSettingsStore& operator= (const GlobalSettingsStore&) = delete;

    /** "GlobalSave.xml" in the data folder. */
    static juce::File getFile();
    /** Where an unreadable settings file is kept before a new one replaces it. */
    static juce::File getUnreadableCopyFile();

    /** After the data folder moved from `from` to `to`, with its files now in `folder`: every
        quick-load path in the settings file there that points below `from` is pointed at the
        same file below `to`; everything else in the file stays as it is. True when there was
        nothing to change or the file was written (atomically); false when it could not be.
        Fits DataFolder::AdjustMovedFiles. */
    static bool rewriteSlotPaths (const juce::File& folder, const juce::File& from, const juce::File& to);

    /** The start-up step: reads the file when it exists, else runs the first-run set-up
        (factory presets on slots) and saves. */
    void start();
    /** The end of the program's construction: on a first run save again; then load. */
    void finishStart();

    /** Writes the file (atomically); a failure is said on standard error, naming the file
        and the reason, and the file on disk stays as it was. */
    void save();
    /** Reads the file and applies it; an unreadable file applies nothing. */
    void load();
    /** Applies a parsed settings document (nullptr: nothing). */
    void apply (const juce::XmlElement* document);

    bool isFirstRun() const noexcept { return firstRun; }
    const juce::StringArray& getActiveInputNames() const noexcept { return activeInputNames; }

private:
    void inputListChanged() override;
    void placeFactoryPresets();
    void applyActiveInputs();
    /** Copies an unreadable settings file aside (once) and says so on standard error. */
    void keepUnreadableFileAside();

    SettingsModel& settings;
    InputDeviceListModel& inputs;
    Hooks hooks;
    bool firstRun = false;
    bool fileUnreadable = false;
    bool toldUnreadable = false;
    // The same failure at start, on a first run and at quit is said once.
    SaveFailureReport saveFailures { "the settings were" };
    juce::StringArray activeInputNames;
    /** The window's size as the file last read gave it, in fractions of the display. */
    juce::Point<float> readWindowFractions;
    // The saved inputs not yet in the device list this run: each is ticked when it first
    // appears (a device that goes and comes back later is offered unticked).
    juce::StringArray awaitedInputNames;
};
