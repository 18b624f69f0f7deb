#pragma once

#include "ports/VirtualPortKit.h"

#include <atomic>

/** The kit when no virtual MIDI is possible: no port can be made, everything sent is
    dropped (and counted), so the rest of the program runs without outputs. */
class NonePortKit final : public VirtualPortKit
{
public:
    juce::String getKitName() const override { return "None"; }
    bool isAvailable() const override { return false; }
    int findPort (const juce::String&) override { return -1; }
    int addPort (const juce::String&) override { return -1; }
    Handle connect (int, Mode, ReceiveCallback) override { return noHandle; }

    /** Any thread. */
    void send (Handle, const juce::uint8*, int, SteadyTime) override { droppedSends.fetch_add (1, std::memory_order_relaxed); }

    void disconnect (Handle) override {}
    void removePort (int) override {}
    juce::uint64 getNumDroppedSends() const override { return droppedSends.load (std::memory_order_relaxed); }
    juce::uint64 getNumDroppedReceives() const override { return 0; }
    juce::uint64 getNumLateSends() const override { return 0; }

private:
    std::atomic<juce::uint64> droppedSends { 0 };
};
