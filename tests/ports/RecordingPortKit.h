#pragma once

#include "ports/VirtualPortKit.h"

#include <iostream>
#include <mutex>
#include <vector>

namespace partivox::test
{
/** A port kit that keeps a log of the calls the port set-up makes, can refuse one
    connection, and lets a test play the receive side. Disconnections are also written to
    standard output as "<d:index>", so their order against other output can be checked. */
class RecordingPortKit final : public VirtualPortKit
{
public:
    struct Sent
    {
        Handle handle;
        std::vector<juce::uint8> bytes;
        SteadyTime moment;
    };

    /** Ports that exist before the set-up runs. */
    juce::StringArray existing;
    /** The connection of this port name fails. */
    juce::String refuseConnectionOf;
    bool available = true;

    std::vector<juce::String> log;
    std::vector<Sent> sent;

    juce::String getKitName() const override { return "Recording"; }
    bool isAvailable() const override { return available; }

    int findPort (const juce::String& name) override
    {
        const auto index = names.indexOf (name);
        if (index >= 0)
            return index;
        const auto pre = existing.indexOf (name);
        if (pre < 0)
            return -1;
        names.add (name);
        return names.size() - 1;
    }

    int addPort (const juce::String& name) override
    {
        log.push_back ("add " + name);
        names.add (name);
        return names.size() - 1;
    }

    Handle connect (int index, Mode mode, ReceiveCallback callback) override
    {
        const auto name = names[index];
        log.push_back ("connect " + name + (mode == Mode::send ? " send" : " receive"));
        if (name == refuseConnectionOf)
            return noHandle;
        if (mode == Mode::receive)
            receiver = std::move (callback);
        return index;
    }

    void send (Handle handle, const juce::uint8* data, int numBytes, SteadyTime moment) override
    {
        const std::lock_guard<std::mutex> guard (sentLock);
        sent.push_back ({ handle, std::vector<juce::uint8> (data, data + numBytes), moment });
    }

    void disconnect (Handle handle) override
    {
        std::cout << "<d:" << handle << ">";
        log.push_back ("disconnect " + names[handle]);
    }

    void removePort (int index) override { log.push_back ("remove " + names[index]); }

    juce::uint64 getNumDroppedSends() const override { return 0; }
    juce::uint64 getNumDroppedReceives() const override { return 0; }
    juce::uint64 getNumLateSends() const override { return 0; }

    /** Plays one event arriving on the receiving port, meant for `moment`. */
    void receive (const std::vector<juce::uint8>& bytes, SteadyTime moment = {})
    {
        if (receiver != nullptr)
            receiver (bytes.data(), (int) bytes.size(), moment);
    }

    juce::String nameOf (Handle handle) const { return names[handle]; }

private:
    juce::StringArray names;
    ReceiveCallback receiver;
    std::mutex sentLock;
};
} // namespace partivox::test
