#pragma once

#include "TestSupport.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteClient.h"
#include "web/WebRemote.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <vector>

namespace partivox::test
{
/** A server on 127.0.0.1 at a port the system picks, whose advertiser announces nowhere. */
inline RemoteServer::Options loopbackServerOptions (int stallTimeoutMs = RemoteFrameReader::defaultStallTimeoutMs)
{
    RemoteServer::Options options;
    options.port = 0;
    options.bindAddress = "127.0.0.1";
    options.stallTimeoutMs = stallTimeoutMs;
    options.makeAdvertiser = [] {
        DiscoveryAdvertiser::Options a;
        a.listInterfaces = [] { return std::vector<DiscoveryAdvertiser::InterfaceAddress>{}; };
        return std::make_unique<DiscoveryAdvertiser> (a);
    };
    return options;
}

/** The browser remote on 127.0.0.1 at a port the system picks, so a rig that builds the
    whole program never opens the remote's port on the host's network; the addresses it
    offers to open are one fixed private address, the same on every machine. */
inline WebRemote::Options loopbackWebOptions()
{
    WebRemote::Options options;
    options.server.bindAddress = "127.0.0.1";
    options.portOverride = 0;
    options.listAddresses = [] { return juce::Array<juce::IPAddress>{juce::IPAddress ("192.168.1.20")}; };
    return options;
}

/** A client on the message thread: while it waits, the host's message loop turns. */
class PumpingClient
{
public:
    bool connect (int port) { return client.connect ("127.0.0.1", port, 2000); }

    juce::ValueTree receive (int timeoutMs = 3000)
    {
        juce::ValueTree tree;
        pumpUntil (
            [&] {
                tree = client.receive (0);
                return tree.isValid() || ! client.isConnected();
            },
            timeoutMs);
        return tree;
    }

    /** Everything that arrives until nothing has come for `quietMs`. */
    std::vector<juce::ValueTree> receiveUntilQuiet (int quietMs = 300)
    {
        std::vector<juce::ValueTree> trees;
        for (;;)
        {
            auto tree = receive (quietMs);
            if (! tree.isValid())
                return trees;
            trees.push_back (tree);
        }
    }

    /** The host's greeting: slot list, power, bypass. */
    std::vector<juce::ValueTree> receiveGreeting()
    {
        std::vector<juce::ValueTree> trees;
        for (int i = 0; i < 3; ++i)
            trees.push_back (receive());
        return trees;
    }

    /** Sends a ping and returns everything that came before its echo (which must come). */
    std::vector<juce::ValueTree> repliesBeforePing (int timeoutMs = 3000)
    {
        juce::ValueTree ping ("PingTree");
        ping.setProperty ("ActionID", "Ping", nullptr);
        ping.setProperty ("marker", juce::Uuid().toString(), nullptr);
        send (ping);

        std::vector<juce::ValueTree> before;
        for (;;)
        {
            auto tree = receive (timeoutMs);
            if (! tree.isValid())
            {
                ADD_FAILURE() << "no echo of the ping";
                return before;
            }
            if (tree.isEquivalentTo (ping))
                return before;
            before.push_back (tree);
        }
    }

    bool send (const juce::ValueTree& tree) { return client.send (tree); }

    RemoteClient client;
};

/** What the process holds, to see that everything a test opened is given back. */
struct ProcessCounts
{
    static int entriesIn (const char* folder)
    {
        int n = 0;
        if (auto* dir = ::opendir (folder))
        {
            while (auto* entry = ::readdir (dir))
                if (entry->d_name[0] != '.')
                    ++n;
            ::closedir (dir);
        }
        return n;
    }

    static int fileDescriptors() { return entriesIn ("/proc/self/fd") - 1; } // less the one reading the folder
    static int threads() { return entriesIn ("/proc/self/task"); }

    /** Resident memory after handing freed heap back to the system. */
    static long residentBytes()
    {
        ::malloc_trim (0);
        long pages = 0, resident = 0;
        std::ifstream statm ("/proc/self/statm");
        statm >> pages >> resident;
        return resident * ::sysconf (_SC_PAGESIZE);
    }
};
} // namespace partivox::test
