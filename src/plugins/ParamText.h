#pragma once

#include <juce_core/juce_core.h>

/** How the plugins read and write the text of their settings. The texts come from presets
    and typed fields, so any text must read as something sensible. Any thread; no state. */
class ParamText
{
public:
    /** Optional spaces, an optional sign and the leading decimal digits; anything else
        (including no digits at all) reads as 0. Values beyond int saturate. */
    static int toInt (const juce::String& text);

    /** The text as a floating-point number; text that is not a finite number reads as 0. */
    static double toDouble (const juce::String& text);

    /** Shortest general form with 6 significant digits, as "%g" writes it in the "C"
        locale: 8 → "8", 0.5 → "0.5", 0.3441289 → "0.344129". */
    static juce::String format (double value);

private:
    ParamText() = delete;
};
