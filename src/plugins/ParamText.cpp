/*
 * Reads and writes settings text, turning malformed input into a value instead of failing and
 * writing numbers the same way under any locale.
 */
#include "plugins/ParamText.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

int ParamText::toInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Digits saturate at INT_MAX + 1 in 64 bits, so long digit runs cannot overflow.
    // "-99999999999" gives INT_MIN, "99999999999" gives INT_MAX, and "+42abc" gives 42.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (limit, value * 10 + (*p - '0'));

    if (negative)
        return (int) -value; // -limit is exactly INT_MIN
    return (int) std::min (value, limit - 1);
}

double ParamText::toDouble (const juce::String& text)
{
    const auto value = text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

juce::String ParamText::format (double value)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a dot whatever the global locale is.
    out.imbue (std::locale::classic());
    out << value; // default stream formatting is "%g" with 6 significant digits
    return juce::String (out.str());
}
