#pragma once

#include "TestSupport.h"
#include "WebTestClient.h"
#include "keyboard/HeldNotes.h"
#include "perform/QuickLoadSlots.h"
#include "settings/SwitchesModel.h"
#include "web/WebRemote.h"

#include <gtest/gtest.h>

namespace partivox::test
{
/** The browser remote as the core wires it, on 127.0.0.1 at a port the system picks: the
    slots over a folder of preset files (loads are recorded), the switches, and a key file
    of its own. Tests run on the message thread and turn its loop while they wait. */
struct WebRemoteRig
{
    explicit WebRemoteRig (WebRemoteServer::Options limits = {}, bool begin = true, juce::String bindAddress = "127.0.0.1") :
        remote (slots, switches, makeOptions (limits, bindAddress))
    {
        folder.createDirectory();
        slots.services.loadPreset = [this] (const juce::File& f)
        {
            loads.add (f.getFileNameWithoutExtension());
            currentPreset = f.getFileNameWithoutExtension();
            remote.presetChanged();
            return true;
        };
        slots.services.readSummary = [] (const juce::File&) -> std::optional<PresetSummary> {
            return PresetSummary{3, true, false, {"Cello", "Harp"}};
        };
        remote.getCurrentPresetName = [this] { return currentPreset; };
        if (begin)
            remote.begin();
    }

    ~WebRemoteRig() { folder.deleteRecursively(); }

    WebRemote::Options makeOptions (WebRemoteServer::Options limits, const juce::String& bindAddress)
    {
        WebRemote::Options o;
        o.server = limits;
        o.server.bindAddress = bindAddress;
        o.portOverride = 0;
        o.keyFile = folder.getChildFile ("WebRemoteKey");
        return o;
    }

    void place (int slot, const juce::String& name)
    {
        auto f = folder.getChildFile (name + ".xml");
        f.replaceWithText ("<SaveTree/>");
        slots.getSlot (slot).setPresetFile (f);
    }

    int port() const { return remote.getPort(); }
    std::string key() const { return remote.getKey().getText(); }
    std::map<std::string, std::string> cookie() const { return {{"Cookie", "partivox_remote_key=" + key()}}; }

    HttpAnswer get (const std::string& target, std::map<std::string, std::string> headers = {})
    {
        return httpRequest ("127.0.0.1", port(), "GET", target, headers);
    }

    /** A POST of an action with the cookie, as the page sends it. */
    HttpAnswer post (const std::string& json, const std::string& type = "application/json")
    {
        auto headers = cookie();
        headers["Content-Type"] = type;
        return httpRequest ("127.0.0.1", port(), "POST", "/action", headers, json);
    }

    std::unique_ptr<EventStream> openStream()
    {
        auto stream = std::make_unique<EventStream> ("127.0.0.1", port(), cookie());
        EXPECT_EQ (stream->status(), 200);
        return stream;
    }

    juce::File folder = juce::File::createTempFile ("web-remote");
    HeldNotes keyboard;
    QuickLoadSlots slots{keyboard};
    SwitchesModel switches;
    juce::StringArray loads;
    juce::String currentPreset;
    WebRemote remote;
};

/** Turns the message loop until `done` holds or the time is up. */
inline bool pumpWhile (const std::function<bool()>& notDone, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (notDone())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

/** Waits for the next event of that name on a stream while the message loop turns. */
inline std::optional<EventStream::Event> nextEvent (EventStream& stream, const std::string& name, int timeoutMs = 3000)
{
    std::optional<EventStream::Event> found;
    pumpWhile (
        [&]
        {
            found = stream.next (name, 0);
            return !found.has_value();
        },
        timeoutMs);
    return found;
}

/** Whether an event of that name whose data meets `check` arrives in time; events before
    it are passed over. */
inline bool awaitEvent (EventStream& stream, const std::string& name, const std::function<bool (const juce::var&)>& check,
                        int timeoutMs = 3000)
{
    bool found = false;
    pumpWhile (
        [&]
        {
            while (auto e = stream.next (name, 0))
                if (check (juce::JSON::parse (juce::String (e->data))))
                    found = true;
            return !found;
        },
        timeoutMs);
    return found;
}

inline juce::var parseJson (const std::optional<EventStream::Event>& e)
{
    return e.has_value() ? juce::JSON::parse (juce::String (e->data)) : juce::var();
}
} // namespace partivox::test
