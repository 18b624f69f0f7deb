#pragma once

#include "settings/ListenerSet.h"

#include <atomic>
#include <functional>

/** The menu bar's switches: power, bypass, the page shown (the "Orchestrate" matrix page or
    the "Perform" page) and whether the settings page is open.

    The engine reads power and bypass on its input threads; the menu bar, the shortcuts, the
    overlays and the remote set them on the message thread. Setting a switch with
    notification runs the same handling as a click; setting it to the state it already has
    does nothing. Views follow every change through the listener list. */
class SwitchesModel
{
public:
    enum class Page
    {
        orchestrate = 0,
        perform = 1
    };

    /** Told after every change, on the message thread, whether or not the change notified
        its handler. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void switchesChanged() = 0;
    };

    bool isPowerOn() const noexcept { return power.load(); }
    bool isBypassOn() const noexcept { return bypass.load(); }
    Page getPage() const noexcept { return page; }
    bool isSettingsOpen() const noexcept { return settingsOpen; }

    void setPower (bool on, bool notify = true)
    {
        if (power.exchange (on) == on)
            return;
        if (notify && onPower != nullptr)
            onPower (on);
        changed();
    }

    void setBypass (bool on, bool notify = true)
    {
        if (bypass.exchange (on) == on)
            return;
        if (notify && onBypass != nullptr)
            onBypass (on);
        changed();
    }

    /** Shows a page. Unlike the other switches, choosing the page already shown still calls
        onPageMode (a click on the lit page switch lays the window out again). */
    void selectPage (Page newPage)
    {
        page = newPage;
        changed();
        if (onPageMode != nullptr)
            onPageMode ((int) newPage);
    }

    void setSettingsOpen (bool open, bool notify = true)
    {
        if (settingsOpen == open)
            return;
        settingsOpen = open;
        if (notify && onSettings != nullptr)
            onSettings (open);
        changed();
    }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** The handling of each switch, installed by the owner. Message thread. */
    std::function<void (bool)> onPower, onBypass, onSettings;
    std::function<void (int)> onPageMode;

private:
    void changed()
    {
        listeners.call ([] (Listener& l) { l.switchesChanged(); });
    }

    std::atomic<bool> power { true };
    std::atomic<bool> bypass { false };
    Page page = Page::orchestrate;
    bool settingsOpen = false;
    ListenerSet<Listener> listeners;
};
