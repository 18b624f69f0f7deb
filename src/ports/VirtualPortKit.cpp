/*
 * Picks the port kit at start-up: JACK first, then the system's virtual devices, and finally the
 * kit that makes no ports.
 */
#include "ports/VirtualPortKit.h"

#include "ports/JackPortKit.h"
#include "ports/NonePortKit.h"
#include "ports/SystemPortKit.h"

#include <iostream>

std::unique_ptr<VirtualPortKit> VirtualPortKit::createDefault (const juce::String& applicationName)
{
    if (auto jack = JackPortKit::open (applicationName))
        return jack;

    auto system = std::make_unique<SystemPortKit> (applicationName);
    if (system->isAvailable())
        return system;

    std::cout << applicationName << ": no virtual MIDI ports available (no JACK server, no system MIDI)" << std::endl;
    return std::make_unique<NonePortKit>();
}
