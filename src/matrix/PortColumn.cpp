/*
 * Builds a port row for each matrix row and keeps the rows lined up with the grid. It colours each
 * port field through a shared look that asks groupOf, and it runs the activity lights. A 30 Hz
 * timer compares the engine's send counts with those last seen and stamps each changed port with a
 * time to stay lit. It then lights every row set to that port. The timer stops once all lights are
 * dark and starts again through activityStarted.
 */
#include "matrix/PortColumn.h"

PortColumn::PortColumn (MatrixModel& m, const MatrixLayout& l, PluginContext context) :
    matrix (m), layout (l), portLook (
                                [this] (const juce::ComboBox& box)
                                {
                                    const auto* field = dynamic_cast<const PortField*> (&box);
                                    return field != nullptr ? groupOf (field->row) : MatrixComboBoxLAF::Group::none;
                                })
{
    setName ("PortColumn");
    setInterceptsMouseClicks (false, true);
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        rows[(size_t) r] = std::make_unique<PortRow> (matrix, r, context, portLook);
        rows[(size_t) r]->getNameLabel().onTabOut = [this, r] (int step)
        {
            // The index wraps both ways: row 31 with step 1 gives 0, and row 0 with step -1 gives
            // 31.
            const auto next = (r + step + MatrixModel::numRows) % MatrixModel::numRows;
            if (onShowRow != nullptr)
                onShowRow (next);
            rows[(size_t) next]->getNameLabel().showEditor();
        };
        addAndMakeVisible (*rows[(size_t) r]);
    }
}

PortColumn::~PortColumn()
{
    stopTimer();
    // The rows' port fields use the look; they go first.
    for (auto& row : rows)
        row.reset();
}

MatrixComboBoxLAF::Group PortColumn::groupOf (int row) const
{
    using Group = MatrixComboBoxLAF::Group;
    auto group = Group::none;
    const auto active = matrix.getNumActiveVoices();
    // Later checks override earlier ones, so a row lit in voice 0 and in the upper split with
    // "Mel" on is melody.
    for (int v = 0; v < active; ++v)
        if (matrix.getCell (row, v))
            group = Group::accent;
    const auto [lowOn, melOn] = matrix.getSplitStates();
    if (lowOn && matrix.getCell (row, MatrixModel::lowerSplitVoice))
        group = Group::low;
    if (melOn && matrix.getCell (row, MatrixModel::upperSplitVoice))
        group = Group::melody;
    return group;
}

void PortColumn::layOut()
{
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        const auto span = layout.rowSpan (r);
        rows[(size_t) r]->setRowHeight (layout.rowHeight);
        // Row spans share the column's own y space, so subtracting getY makes them local. Scrolled
        // rows may land outside the column.
        rows[(size_t) r]->setBounds (0, span.getStart() - getY(), getWidth(), span.getLength());
    }
}

void PortColumn::activityStarted()
{
    if (getSendCount == nullptr)
        return;
    // One look is taken straight away, so the first flash does not wait a frame.
    timerCallback();
    startTimerHz (lightFramesPerSecond);
}

bool PortColumn::readCounts (juce::uint32 now)
{
    bool sent = false;
    for (int p = 0; p < MatrixModel::numRows; ++p)
    {
        const auto count = getSendCount (p);
        // Any change counts, so a count that wraps past its maximum still flashes.
        if (count != lastCounts[(size_t) p])
        {
            lastCounts[(size_t) p] = count;
            litUntil[(size_t) p] = now + (juce::uint32) flashMilliseconds;
            sent = true;
        }
    }
    return sent;
}

bool PortColumn::showLights (juce::uint32 now)
{
    bool anyOn = false;
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        const auto port = matrix.getPort (r);
        // Compared as a difference, so the millisecond counter may wrap.
        const bool on = port >= 1 && (juce::int32) (litUntil[(size_t) (port - 1)] - now) > 0;
        rows[(size_t) r]->setLightOn (on);
        anyOn = anyOn || on;
    }
    return anyOn;
}

void PortColumn::timerCallback()
{
    if (getSendCount == nullptr)
    {
        stopTimer();
        return;
    }
    const auto now = juce::Time::getMillisecondCounter();
    readCounts (now);
    if (showLights (now))
        return;

    // All dark: rest until the next send, unless one came in just now.
    if (restActivity != nullptr)
        restActivity();
    if (readCounts (now))
        showLights (now);
    else
        stopTimer();
}
