#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace partivox::test
{
/** Two network namespaces of the test's own, joined by a veth pair (veth0 in A, veth1 in
    B) and holding nothing else but loopback, so that whatever a test sends there stays
    there. Code runs inside one of them on a thread that has entered it; sockets and
    threads made there stay in it. Both namespaces are removed on destruction. */
class NetnsPair
{
public:
    struct Address
    {
        const char* a;         // on veth0, with prefix length
        const char* b;         // on veth1
        const char* broadcast; // nullptr: the address has none
    };

    explicit NetnsPair (std::initializer_list<Address> addresses)
    {
        static int counter = 0;
        const auto stem = "pvx-test-" + juce::String (::getpid()) + "-" + juce::String (++counter);
        nameA = stem + "-a";
        nameB = stem + "-b";

        if (::geteuid() != 0)
        {
            error = "needs root to make network namespaces";
            return;
        }
        if (! run ("ip -V"))
        {
            error = "the command ip is missing: install the package iproute2";
            return;
        }

        juce::StringArray commands{ "ip netns add " + nameA, "ip netns add " + nameB,
                                    "ip -n " + nameA + " link add veth0 type veth peer name veth1 netns " + nameB };
        for (const auto& address : addresses)
        {
            const juce::String broadcast =
                address.broadcast != nullptr ? juce::String (" broadcast ") + address.broadcast : juce::String();
            commands.add ("ip -n " + nameA + " addr add " + address.a + broadcast + " dev veth0");
            commands.add ("ip -n " + nameB + " addr add " + address.b + broadcast + " dev veth1");
        }
        for (const auto& ns : { nameA, nameB })
            commands.add ("ip -n " + ns + " link set lo up");
        commands.add ("ip -n " + nameA + " link set veth0 up");
        commands.add ("ip -n " + nameB + " link set veth1 up");

        for (const auto& command : commands)
        {
            if (! run (command))
            {
                error = "'" + command + "' failed: " + lastOutput;
                return;
            }
        }
        ready = true;
    }

    ~NetnsPair()
    {
        run ("ip netns del " + nameA);
        run ("ip netns del " + nameB);
    }

    /** Runs `ip ARGUMENTS` inside A, to change its links or addresses while a test runs. */
    bool ipInA (const juce::String& arguments) { return run ("ip -n " + nameA + " " + arguments); }

    void runInA (const std::function<void()>& work) { runIn (nameA, work); }
    void runInB (const std::function<void()>& work) { runIn (nameB, work); }

    bool ready = false;
    juce::String error;
    juce::String nameA, nameB;

private:
    bool run (const juce::String& command)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            lastOutput = "could not start";
            return false;
        }
        lastOutput = process.readAllProcessOutput();
        return process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
    }

    void runIn (const juce::String& ns, const std::function<void()>& work)
    {
        std::thread t ([&] {
            const auto fd = ::open (("/run/netns/" + ns).toRawUTF8(), O_RDONLY | O_CLOEXEC);
            const auto entered = fd >= 0 && ::setns (fd, CLONE_NEWNET) == 0;
            if (fd >= 0)
                ::close (fd);
            if (entered)
                work();
            else
                error = "could not enter " + ns;
        });
        t.join();
    }

    juce::String lastOutput;
};
} // namespace partivox::test
