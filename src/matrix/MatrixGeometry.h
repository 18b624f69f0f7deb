#pragma once

/** The sizes of the matrix editor that the rest of the window lines up with. The zoom is
    the matrix zoom factor (0.02 .. 0.06, 0.03 by default); sizes follow the height of the
    main display's usable area, so a set-up looks the same in any window size. */
namespace MatrixGeometry
{
/** The width of the grid of 32 rows × 8 voice cells, in whole pixels. */
inline int gridWidth (float zoom, int displayHeight)
{
    return (int) (9.1f * zoom * (float) displayHeight);
}

/** The height of one row of the grid. */
inline float rowHeight (float zoom, int displayHeight)
{
    return 0.91f * zoom * (float) displayHeight;
}
} // namespace MatrixGeometry
