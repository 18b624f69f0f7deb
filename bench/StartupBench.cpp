// How long the program takes from the start of its process to its window on screen, next to
// the smallest X client that opens a window, measured the same way in the same run: fork and
// exec, then wait on the X server for the new top-level window to be mapped.
//
// Both run with a private JACK server (so the program makes its 33 ports as it does for a
// user) and a home folder whose settings already exist (the second and every later start).

#include "ports/JackTestServer.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using partivox::test::JackTestServer;

namespace
{
/** Starts a command with HOME set and returns how long until a top-level window of the X
    server is mapped; negative when none appears within 10 s. Ends the process afterwards. */
double secondsToWindow (const juce::StringArray& command, const juce::File& home)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return -1.0;
    const auto root = DefaultRootWindow (display);
    XSelectInput (display, root, SubstructureNotifyMask);
    XSync (display, True);

    const auto start = std::chrono::steady_clock::now();
    const auto pid = fork();
    if (pid == 0)
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        if (freopen ("/dev/null", "w", stdout) == nullptr || freopen ("/dev/null", "w", stderr) == nullptr)
            _exit (126);
        std::vector<const char*> argv;
        for (const auto& a : command)
            argv.push_back (a.toRawUTF8());
        argv.push_back (nullptr);
        execv (argv[0], const_cast<char* const*> (argv.data()));
        _exit (127);
    }

    double seconds = -1.0;
    const auto deadline = start + std::chrono::seconds (10);
    while (std::chrono::steady_clock::now() < deadline && seconds < 0.0)
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == MapNotify && event.xmap.event == root && ! event.xmap.override_redirect)
                seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }
        if (seconds < 0.0)
            usleep (200);
    }

    kill (pid, SIGTERM);
    waitpid (pid, nullptr, 0);
    XCloseDisplay (display);
    return seconds;
}

void runStartup (benchmark::State& state, const juce::StringArray& command)
{
    JackTestServer server;
    const auto problem = server.start();
    if (problem.isNotEmpty())
    {
        state.SkipWithError (problem.toRawUTF8());
        return;
    }
    const auto home = juce::File::createTempFile ("partivox-startup-home");
    home.createDirectory();
    // The first start installs the presets and writes the settings; the measured ones find them.
    if (secondsToWindow (command, home) < 0.0)
        state.SkipWithError ("no window appeared");

    std::vector<double> times;
    for (auto _ : state)
    {
        const auto seconds = secondsToWindow (command, home);
        if (seconds < 0.0)
        {
            state.SkipWithError ("no window appeared");
            break;
        }
        state.SetIterationTime (seconds);
        times.push_back (seconds);
    }
    if (! times.empty())
    {
        std::sort (times.begin(), times.end());
        state.counters["median_ms"] = 1000.0 * times[times.size() / 2];
        state.counters["max_ms"] = 1000.0 * times.back();
    }
    home.deleteRecursively();
    server.stop();
}

juce::String builtFile (const char* variable)
{
    return juce::SystemStats::getEnvironmentVariable (variable, {});
}

void BM_StartupBareXWindow (benchmark::State& state)
{
    runStartup (state, { builtFile ("PARTIVOX_BARE_WINDOW") });
}

void BM_StartupPartivox (benchmark::State& state)
{
    runStartup (state, { builtFile ("PARTIVOX_APP") });
}
} // namespace

BENCHMARK (BM_StartupBareXWindow)->UseManualTime()->Iterations (10)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_StartupPartivox)->UseManualTime()->Iterations (10)->Unit (benchmark::kMillisecond);
