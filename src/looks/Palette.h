#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's colours. They never change, so they are plain constants that any painter
    uses directly (message thread: only the message thread paints). */
namespace Palette
{
inline const juce::Colour accent { 0xff3281f0 };
/** Something the musician must know is wrong (the menu bar's status notice). */
inline const juce::Colour warning { 0xffc2412d };
/** Everything that belongs to the upper ("Mel") split. */
inline const juce::Colour melody { 0xffd9ba20 };
/** Everything that belongs to the lower ("Low") split. */
inline const juce::Colour low { 0xff269c6e };
/** Off buttons, combo box faces, the dialogs' unhovered choices. */
inline const juce::Colour control { 0xff484a4e };
inline const juce::Colour emptySlot { 0xff3a3d40 };
/** The menu bar, pop-up menus, the matrix mask and scroll track. */
inline const juce::Colour bar { 0xff24272b };
inline const juce::Colour background { 0xff13161a };
inline const juce::Colour cellEdge { 0xff5b5f66 };
inline const juce::Colour cellLitEdge { 0xffa3c9ff };
inline const juce::Colour cellLit { 0xff42608a };
inline const juce::Colour gridLine { 0x19ffffff };
inline const juce::Colour connectionShade { 0x7f000000 };
inline const juce::Colour connectionLine { 0xff5b5f66 };
inline const juce::Colour dimText { 0xb3ffffff };
/** Every layer that dims what lies below it. */
inline const juce::Colour overlay { 0x7f000000 };
inline const juce::Colour panel { 0xff2f3339 };
inline const juce::Colour section { 0xff3e4248 };
inline const juce::Colour sliderTrack { 0xff44464c };
inline const juce::Colour sliderThumb { 0xffd9dadc };
inline const juce::Colour sliderLabel { 0xff424449 };
inline const juce::Colour menuHighlight { 0xff3281f0 };
inline const juce::Colour disabledText { 0xffa1a3a5 };
inline const juce::Colour noteBox { 0xff515458 };
/** The plugin editors' body (the Transposer, the value labels) and background. */
inline const juce::Colour pluginPanel { 0xff424549 };
inline const juce::Colour pluginBackground { 0xff2f3338 };
} // namespace Palette

/** The two embedded typefaces, loaded on first use. Each call returns a font of its own at
    the asked height (clamped to the framework's 0.1 .. 10000), so painters never share a
    font object. After the shut-down deletion of the typefaces they are not loaded again:
    the framework's default font stands in. Message thread. */
namespace Fonts
{
juce::Font regular (float height);
juce::Font bold (float height);

/** Releases the typefaces before the shut-down deletion would; they are not loaded again. */
void release();

/** True once the typefaces were released. */
bool haveBeenReleased();
} // namespace Fonts
