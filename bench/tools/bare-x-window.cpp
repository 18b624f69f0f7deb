// The floor of the start-up benchmark: a process that opens one X window and waits.
#include <X11/Xlib.h>

#include <unistd.h>

int main()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 1;
    const auto screen = DefaultScreen (display);
    const auto window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 960, 568, 0,
                                             BlackPixel (display, screen), BlackPixel (display, screen));
    XMapWindow (display, window);
    XFlush (display);
    for (;;)
        pause();
}
