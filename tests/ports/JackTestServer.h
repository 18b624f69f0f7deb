#pragma once

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>

extern char** environ;

namespace partivox::test
{
/** A private JACK server for one test: `jackd --no-realtime -n <unique name> -d dummy`,
    with JACK_DEFAULT_SERVER pointing this process (and the programs it starts) at it.
    Benchmarks of timing may ask for a real-time server instead, as JACK is run for music. */
class JackTestServer
{
public:
    JackTestServer() = default;
    ~JackTestServer() { stop(); }

    /** Starts the server and waits (bounded) until it accepts a client. Returns an empty
        string on success, otherwise what went wrong.

        Synchronous mode (-S) makes the server wait for every client in each cycle, so a
        client that is late on a busy machine delays the cycle instead of losing or
        repeating MIDI events on the way; tests that count events need that.

        With `realtime` the server (and its clients' process threads) run with real-time
        priority (-R), which needs the right to real-time scheduling. Without it, the cycles
        of a loaded machine come late and irregularly, and so does JACK's mapping between
        its clock and its frames. */
    juce::String start (int periodFrames = 64, int sampleRate = 48000, bool synchronous = true, bool realtime = false)
    {
        static std::atomic<int> counter { 0 };
        name = "pvtest-" + juce::String ((int) getpid()) + "-" + juce::String (++counter) + "-"
             + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
        // Before any JACK call of this process, so every client finds this server.
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        period = periodFrames;
        rate = sampleRate;
        sync = synchronous;
        rt = realtime;
        return launch();
    }

    /** Ends the server: asks first, then forces (bounded). Idempotent. */
    void stop()
    {
        if (crashed)
        {
            // A killed server keeps its entry in the machine-wide JACK registry, which has
            // room for only a few servers; a server of the same name reclaims the entry
            // and gives it back when it ends normally.
            crashed = false;
            removeSocketsAndSemaphores();
            launch();
        }
        terminate();
        removeLeftovers();
    }

    /** Kills the server without warning, as a crash would. */
    void crash()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            pid = -1;
            crashed = true;
        }
    }

    /** Starts the server again under its name after crash(), as a user restarting their
        audio set-up does; empty on success, otherwise what went wrong. */
    juce::String restart()
    {
        if (! crashed)
            return "restart() follows crash()";
        crashed = false;
        removeSocketsAndSemaphores();
        return launch();
    }

    const juce::String& getName() const noexcept { return name; }
    pid_t getPid() const noexcept { return pid; }

private:
    static void ignoreJackMessage (const char*) {}

    static std::string findInPath (const char* program)
    {
        const auto* path = getenv ("PATH");
        for (const auto& dir : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
        {
            const auto candidate = (dir + "/" + program).toStdString();
            if (! dir.isEmpty() && access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return {};
    }

    juce::String launch()
    {
        log = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".log");

        juce::StringArray args { "jackd", rt ? "-R" : "--no-realtime", "-n", name, "-d", "dummy", "-p", juce::String (period), "-r", juce::String (rate) };
        if (sync)
            args.insert (2, "-S");
        const auto program = findInPath ("jackd");
        if (program.empty())
            return "jackd is not installed: install the Debian package jackd2";

        std::vector<std::string> storage;
        for (const auto& a : args)
            storage.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& a : storage)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        const auto logPath = log.getFullPathName().toStdString();

        pid = fork();
        if (pid == 0)
        {
            // Only async-signal-safe calls between fork and exec. The server ends with the
            // process that started it, even when that one is killed.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            // A server told to end while its clients close their sockets dies of SIGPIPE
            // before it gives back its entry in the machine-wide registry; a few such
            // entries and no server starts any more on this machine.
            signal (SIGPIPE, SIG_IGN);
            const int fd = open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
            {
                dup2 (fd, 1);
                dup2 (fd, 2);
            }
            execve (program.c_str(), argv.data(), environ);
            _exit (127);
        }
        if (pid < 0)
        {
            pid = -1;
            return "cannot start jackd: " + juce::String (strerror (errno));
        }

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return "jackd exited at start-up (Debian package jackd2):\n" + log.loadFileAsString();
            }
            if (acceptsClients())
                return {};
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        terminate();
        return "jackd did not accept a client within 10 s:\n" + log.loadFileAsString();
    }

    void terminate()
    {
        if (pid <= 0)
            return;

        kill (pid, SIGTERM);
        // A server waits up to 5 s for a client that is leaving at the same moment; killed
        // before it gives back its registry entry, it would keep it.
        const bool ended = reap (std::chrono::seconds (10));
        if (! ended)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        pid = -1;

        // A server killed outright keeps its entry in the machine-wide registry, as a crashed
        // one does (see stop); left there, a few of them stop every JACK server of the machine
        // from starting ("Too many servers already active").
        if (! ended && ! reclaiming)
        {
            reclaiming = true;
            removeSocketsAndSemaphores();
            if (launch().isEmpty())
                terminate();
            reclaiming = false;
        }
    }

    bool acceptsClients() const
    {
        jack_set_error_function (ignoreJackMessage);
        jack_status_t status {};
        auto* probe = jack_client_open ("pvprobe", JackNoStartServer, &status);
        jack_set_error_function (nullptr);
        if (probe == nullptr)
            return false;
        jack_client_close (probe);
        return true;
    }

    bool reap (std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return false;
    }

    void removeLeftovers()
    {
        log.deleteFile();
        removeSocketsAndSemaphores();
    }

    /** What a killed server leaves in shared memory under its name. The framework's
        directory search skips sockets, hence readdir. */
    void removeSocketsAndSemaphores()
    {
        if (name.isEmpty())
            return;
        if (auto* dir = opendir ("/dev/shm"))
        {
            while (auto* entry = readdir (dir))
                if (juce::String::fromUTF8 (entry->d_name).contains (name))
                    unlink (("/dev/shm/" + std::string (entry->d_name)).c_str());
            closedir (dir);
        }
    }

    juce::String name;
    juce::File log;
    int period = 64, rate = 48000;
    bool sync = true;
    bool rt = false;
    bool reclaiming = false;
    pid_t pid = -1;
    bool crashed = false;
};

/** Gives each test its own JACK server of that period; the test fails (naming the
    package) when jackd is missing or does not start. A longer period than the usual 64
    frames lets the events of one cycle lie well apart. */
template <int periodFrames>
class JackServerFixtureAt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto problem = server.start (periodFrames);
        ASSERT_TRUE (problem.isEmpty()) << problem;
    }

    void TearDown() override { server.stop(); }

    JackTestServer server;
};

using JackServerFixture = JackServerFixtureAt<64>;
} // namespace partivox::test
