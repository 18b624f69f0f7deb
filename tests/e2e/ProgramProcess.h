#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace partivox::test
{
/** One run of a program, as a person or a service manager starts it: the arguments and the
    environment the test chooses (HOME at a folder of the test's, DISPLAY present or not),
    standard output and error each into a file, ended by a signal or by itself. A run still
    going when the object goes is killed. */
class ProgramProcess
{
public:
    struct Setup
    {
        juce::String program;
        juce::StringArray arguments;
        /** HOME for the run; XDG_CONFIG_HOME is removed so the data folder is HOME's. */
        juce::File home;
        /** False removes DISPLAY, WAYLAND_DISPLAY and XAUTHORITY. */
        bool withDisplay = true;
        /** Variables set (or, with an empty value, removed) on top. */
        std::vector<std::pair<std::string, std::string>> environment;
    };

    ProgramProcess() = default;
    ~ProgramProcess() { kill (SIGKILL); }

    /** Starts it; false when it could not be (the program not there, no fork). */
    bool start (const Setup& setup)
    {
        static std::atomic<int> runs { 0 };
        const auto run = juce::String (++runs);
        outFile = setup.home.getChildFile ("program-" + run + ".out");
        errFile = setup.home.getChildFile ("program-" + run + ".err");

        std::vector<std::string> storage { setup.program.toStdString() };
        for (const auto& a : setup.arguments)
            storage.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& a : storage)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        std::vector<std::pair<std::string, std::string>> environment {
            { "HOME", setup.home.getFullPathName().toStdString() }, { "XDG_CONFIG_HOME", "" }
        };
        if (! setup.withDisplay)
            for (const auto* name : { "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY" })
                environment.push_back ({ name, "" });
        environment.insert (environment.end(), setup.environment.begin(), setup.environment.end());
        const auto out = outFile.getFullPathName().toStdString();
        const auto err = errFile.getFullPathName().toStdString();

        pid = fork();
        if (pid == 0)
        {
            for (const auto& [name, value] : environment)
            {
                if (value.empty())
                    unsetenv (name.c_str());
                else
                    setenv (name.c_str(), value.c_str(), 1);
            }
            const int outFd = open (out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = open (err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFd < 0 || errFd < 0)
                _exit (126);
            dup2 (outFd, 1);
            dup2 (errFd, 2);
            execve (argv[0], argv.data(), environ);
            _exit (127);
        }
        return pid > 0;
    }

    /** Waits for the run to end by itself; its exit status (128 + signal when a signal ended
        it), or -1 when it was still running after `timeoutMs`. */
    int waitForExit (int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (pid > 0)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            if (juce::Time::getMillisecondCounter() > deadline)
                return -1;
            juce::Thread::sleep (20);
        }
        return -1;
    }

    /** Sends the signal and waits (bounded) for the run to end; as waitForExit. */
    int stop (int signal = SIGTERM, int timeoutMs = 10000)
    {
        if (pid <= 0)
            return -1;
        ::kill (pid, signal);
        return waitForExit (timeoutMs);
    }

    bool isRunning() const noexcept { return pid > 0; }
    pid_t getPid() const noexcept { return pid; }
    juce::String output() const { return outFile.loadFileAsString(); }
    juce::String errors() const { return errFile.loadFileAsString(); }

private:
    void kill (int signal)
    {
        if (pid > 0)
        {
            ::kill (pid, signal);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

    pid_t pid = -1;
    juce::File outFile, errFile;
};
} // namespace partivox::test
