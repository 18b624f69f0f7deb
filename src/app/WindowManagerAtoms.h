#pragma once

/** Makes sure the X server knows the window-manager atoms (WM_PROTOCOLS, WM_DELETE_WINDOW,
    WM_STATE and the other ones it only looks up) before the framework opens its display.

    The framework only looks these atoms up, it never creates them. On an X server without
    a window manager (a kiosk set-up, a virtual display) they do not exist yet: the
    framework then fails to set up its windows' protocols, cannot receive a close request,
    and its first dialog window ends the process with an X error. The connection that
    creates them stays open for the life of the process, so the server keeps them.
    Does nothing when there is no X display. */
void ensureWindowManagerAtoms();
