#pragma once

#include <jack/jack.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace partivox::test
{
/** A PipeWire daemon of one test's own, standing where a desktop's PipeWire stands, so that
    JACK clients meet through PipeWire's JACK layer instead of a JACK server.

    It runs with a private XDG_RUNTIME_DIR (its socket lives there, and every client of this
    process and of the programs it starts finds it there), without a session bus (its
    portal module says so in its log and goes on) and without a sound card: its dummy driver
    runs the graph. This process must already use PipeWire's libjack, which `pw-jack`
    (Debian package pipewire-jack) arranges before the process loads it. */
class PipeWireTestServer
{
public:
    ~PipeWireTestServer() { stop(); }

    /** Empty on success, otherwise what is missing or what went wrong. */
    juce::String start()
    {
        if (access ("/usr/bin/pipewire", X_OK) != 0)
            return "pipewire is not installed: install the Debian package pipewire-bin";
        const auto jackLibrary = loadedJackLibrary();
        if (! jackLibrary.contains ("pipewire"))
            return "this process uses " + jackLibrary
                 + ", not PipeWire's JACK layer: run it under pw-jack (Debian package pipewire-jack)";

        runtimeDir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("pvpw-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        if (! runtimeDir.createDirectory() || chmod (runtimeDir.getFullPathName().toRawUTF8(), 0700) != 0)
            return "cannot make " + runtimeDir.getFullPathName();
        // Before any JACK call of this process; the programs it starts inherit them.
        setenv ("XDG_RUNTIME_DIR", runtimeDir.getFullPathName().toRawUTF8(), 1);
        unsetenv ("PIPEWIRE_RUNTIME_DIR");
        unsetenv ("PIPEWIRE_REMOTE");
        unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        unsetenv ("JACK_DEFAULT_SERVER");

        const auto logPath = runtimeDir.getChildFile ("pipewire.log").getFullPathName().toStdString();
        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            const int fd = open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
            {
                dup2 (fd, 1);
                dup2 (fd, 2);
            }
            char program[] = "/usr/bin/pipewire";
            char* argv[] = { program, nullptr };
            execve (program, argv, environ);
            _exit (127);
        }
        if (pid < 0)
            return "cannot start pipewire";

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return "pipewire ended at start-up:\n" + log();
            }
            if (acceptsJackClients())
                return {};
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return "PipeWire's JACK layer took no client within 10 s:\n" + log();
    }

    void stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 250 && waitpid (pid, &status, WNOHANG) != pid; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, WNOHANG);
            pid = -1;
        }
        if (runtimeDir != juce::File())
            runtimeDir.deleteRecursively();
    }

    juce::String log() const { return runtimeDir.getChildFile ("pipewire.log").loadFileAsString(); }

    /** The file of the libjack this process uses. */
    static juce::String loadedJackLibrary()
    {
        Dl_info info {};
        auto* function = dlsym (RTLD_DEFAULT, "jack_client_open");
        if (function == nullptr || dladdr (function, &info) == 0 || info.dli_fname == nullptr)
            return "an unknown libjack";
        char resolved[PATH_MAX];
        return realpath (info.dli_fname, resolved) != nullptr ? juce::String (resolved) : juce::String (info.dli_fname);
    }

    /** Whether the process `pid` has mapped PipeWire's libjack. */
    static bool usesPipeWireJack (pid_t process)
    {
        const auto maps = juce::File ("/proc/" + juce::String ((int) process) + "/maps").loadFileAsString();
        return maps.contains ("pipewire-0.3/jack/libjack");
    }

private:
    static bool acceptsJackClients()
    {
        jack_status_t status {};
        auto* client = jack_client_open ("pvprobe", JackNoStartServer, &status);
        if (client == nullptr)
            return false;
        jack_client_close (client);
        return true;
    }

    pid_t pid = -1;
    juce::File runtimeDir;
};
} // namespace partivox::test
