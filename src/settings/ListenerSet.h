#pragma once

#include <algorithm>
#include <vector>

/** The views that follow a model. A listener may add or remove listeners (itself
    included) while being told; one removed during a call is not told any more.
    Message thread. */
template <typename Listener>
class ListenerSet
{
public:
    void add (Listener* l)
    {
        if (std::find (listeners.begin(), listeners.end(), l) == listeners.end())
            listeners.push_back (l);
    }

    void remove (Listener* l) { listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end()); }

    template <typename Call>
    void call (Call&& call)
    {
        const auto toTell = listeners;
        for (auto* l : toTell)
            if (std::find (listeners.begin(), listeners.end(), l) != listeners.end())
                call (*l);
    }

private:
    std::vector<Listener*> listeners;
};
