// Asks a top-level window to close, as a window manager's close button does: sends it
// the WM_DELETE_WINDOW client message. Usage: x11-close-window WINDOW_ID
//
// `x11-close-window --hold` creates the two atoms and keeps its connection until it is
// ended. A program looks them up when it starts, and on a bare X server (no window manager
// has made them yet) it would find none and could never recognise the request; a server
// also forgets its atoms when its last client leaves, hence the held connection.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s WINDOW_ID\n", argv[0]);
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "cannot open display\n");
        return 1;
    }

    const auto protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    if (std::string (argv[1]) == "--hold")
    {
        XSync (display, False);
        for (;;)
            pause();
    }

    const auto window = (Window) std::strtoul (argv[1], nullptr, 0);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) deleteWindow;
    event.xclient.data.l[1] = CurrentTime;

    const auto sent = XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    XCloseDisplay (display);
    return sent != 0 ? 0 : 1;
}
