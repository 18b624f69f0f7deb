#pragma once

#include <functional>

/** Turns SIGTERM and SIGINT (a logout, Ctrl-C in a terminal) into an ordinary quit on the
    message thread, so the program ends as after a confirmed quit: settings saved, ports
    closed. Without this the default action would end the process on the spot.

    The handler only writes a byte into a pipe; the message loop reads it and calls
    `onQuitRequested`. Install once, on the message thread, after the framework has started. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

private:
    std::function<void()> onQuit;
    int pipeFds[2] = { -1, -1 };
};
