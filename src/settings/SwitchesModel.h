#pragma once

#include <atomic>
#include <functional>

/** The power and bypass switches of the menu bar. The engine reads them on its input
    threads; the menu bar, the shortcuts, the overlays and the remote set them on the
    message thread. Setting a switch with notification runs the same handling as a click;
    setting it to the state it already has does nothing. */
class SwitchesModel
{
public:
    bool isPowerOn() const noexcept { return power.load(); }
    bool isBypassOn() const noexcept { return bypass.load(); }

    void setPower (bool on, bool notify = true)
    {
        if (power.exchange (on) != on && notify && onPower != nullptr)
            onPower (on);
    }

    void setBypass (bool on, bool notify = true)
    {
        if (bypass.exchange (on) != on && notify && onBypass != nullptr)
            onBypass (on);
    }

    /** Message thread. */
    std::function<void (bool)> onPower, onBypass;

private:
    std::atomic<bool> power { true };
    std::atomic<bool> bypass { false };
};
