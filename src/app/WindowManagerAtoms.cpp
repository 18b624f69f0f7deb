/*
 * Opens one X connection on the first call, interns the window-manager atoms on it so that any
 * missing ones are created, and keeps that connection open; later calls do nothing.
 */
#include "app/WindowManagerAtoms.h"

#if defined(__linux__)
 #include <X11/Xlib.h>
#endif

void ensureWindowManagerAtoms()
{
#if defined(__linux__)
    // A function-local static: the display is opened and the atoms interned only on the first
    // call, and a failed open stays nullptr without being tried again.
    static Display* keeper = [] {
        Display* display = XOpenDisplay (nullptr);
        if (display != nullptr)
        {
            const char* names[] = { "WM_PROTOCOLS",        "WM_DELETE_WINDOW", "WM_TAKE_FOCUS",  "_NET_WM_PING",
                                    "WM_CHANGE_STATE",     "WM_STATE",         "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                    "_NET_WM_STATE_HIDDEN" };
            for (auto* name : names)
                XInternAtom (display, name, False);
            // Waits until the server has processed every request before the framework looks the
            // atoms up.
            XSync (display, False);
        }
        return display;
    }();
    (void) keeper;
#endif
}
