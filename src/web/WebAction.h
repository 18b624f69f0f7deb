#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** One thing a browser asks for, as it arrives in the body of a POST to /action:

        {"action":"load","slot":12}     the slot's tap (waits while keys are held)
        {"action":"power","on":false}
        {"action":"bypass","on":true}
        {"action":"page","page":3}

    Anything else (other actions, missing or mistyped values, a slot or page out of range,
    text that is not JSON) is refused as a whole. */
struct WebAction
{
    enum class Kind
    {
        loadSlot,
        power,
        bypass,
        page
    };

    Kind kind = Kind::loadSlot;
    /** The slot or page index, or 1/0 for a switch. */
    int value = 0;

    /** Any thread. */
    static std::optional<WebAction> parse (const juce::String& body);

    bool operator== (const WebAction& other) const noexcept { return kind == other.kind && value == other.value; }
};
