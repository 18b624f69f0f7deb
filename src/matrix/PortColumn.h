#pragma once

#include "looks/MatrixComboBoxLAF.h"
#include "matrix/MatrixLayout.h"
#include "matrix/PortRow.h"

#include <cstdint>

/** The column right of the grid: a port row for each of the 32 rows, lined up with them.
    It colours each port field by what its row plays (the voice colour for a row with a lit
    cell in a voice in use, the low or melody colour for a lit cell of a split that is on,
    the later overriding the earlier), moves the name editor on with Tab (row 31 goes on to
    row 0), and flashes the activity light of every row whose port sends.

    The lights read the engine's per-port send counts at most 30 times a second, only while
    ports are sending: after the lights have gone out the engine is told to rest, and its
    next send wakes the column through activityStarted(). Message thread. */
class PortColumn : public juce::Component, private juce::Timer
{
public:
    /** How long a light stays on after its port sent. */
    static constexpr int flashMilliseconds = 100;
    static constexpr int lightFramesPerSecond = 30;

    PortColumn (MatrixModel& matrix, const MatrixLayout& layout, PluginContext context);
    ~PortColumn() override;

    PortRow& getRow (int row) { return *rows[(size_t) row]; }
    const PortRow& getRow (int row) const { return *rows[(size_t) row]; }

    /** The colour group of a row's port field. */
    MatrixComboBoxLAF::Group groupOf (int row) const;

    /** Places the rows at their heights (after a resize or a scroll). */
    void layOut();
    void resized() override { layOut(); }

    /** Asked to bring a row into view (a name editor opens there). */
    std::function<void (int row)> onShowRow;

    /** The engine's count of messages sent on a port index, and its rest: both must be set
        for the lights to work. Any thread may send meanwhile. */
    std::function<std::uint32_t (int portIndex)> getSendCount;
    std::function<void()> restActivity;
    /** A port sent after the rest: the lights look again. */
    void activityStarted();
    bool areLightsWatching() const { return isTimerRunning(); }

private:
    void timerCallback() override;
    /** Reads the counts; true when a port sent since the last look. */
    bool readCounts (juce::uint32 now);
    /** Lights the rows whose port sent lately; true when any light is on. */
    bool showLights (juce::uint32 now);

    MatrixModel& matrix;
    const MatrixLayout& layout;
    MatrixComboBoxLAF portLook;
    std::array<std::unique_ptr<PortRow>, MatrixModel::numRows> rows;
    std::array<std::uint32_t, MatrixModel::numRows> lastCounts{};
    std::array<juce::uint32, MatrixModel::numRows> litUntil{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PortColumn)
};
