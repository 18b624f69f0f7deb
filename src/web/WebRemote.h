#pragma once

#include "perform/QuickLoadSlots.h"
#include "settings/SwitchesModel.h"
#include "web/WebRemoteServer.h"

#include <juce_events/juce_events.h>

#include <map>
#include <vector>

/** The browser remote beside the tablet's: follows the quick-load slots, the switches and
    the current preset, publishes them to every open page, and carries out what the pages
    ask exactly as the tablet's requests are carried out (a tap is the slot's requestLoad,
    so it waits while keys are held).

    It owns the access key (made at the first begin() and kept in the data folder), the
    switch that turns the remote on and off, and the server while it runs. Message thread. */
class WebRemote : private QuickLoadSlots::Listener, private SwitchesModel::Listener, private juce::AsyncUpdater
{
public:
    struct Options
    {
        /** The server's limits and address; its port is used only when portOverride says so. */
        WebRemoteServer::Options server;
        /** A port for this run that wins over the stored one (a start option, tests);
            -1 uses the stored port. 0 lets the system choose. */
        int portOverride = -1;
        /** Where the key is kept; the data folder's "WebRemoteKey" when empty. */
        juce::File keyFile;
        /** The computer's addresses, for the addresses to open; the system's when unset. */
        std::function<juce::Array<juce::IPAddress>()> listAddresses;
    };

    WebRemote (QuickLoadSlots& slots, SwitchesModel& switches, Options options);
    ~WebRemote() override;

    /** The current preset's name, for the page's title bar. */
    std::function<juce::String()> getCurrentPresetName;

    /** Loads or makes the key and, when the remote is on, starts the server. Before it the
        switch and the port are only stored (the settings are read first). */
    void begin();

    /** The on/off switch kept with the global settings. Switching on starts the server at
        once, switching off closes every page's connection. */
    void setEnabled (bool shouldBeOn);
    bool isEnabled() const noexcept { return enabled; }

    /** The port kept with the global settings (default 45455); a change restarts a running
        server there. Ports outside 1..65535 mean the default. */
    void setStoredPort (int port);
    int getStoredPort() const noexcept { return storedPort; }

    /** The current preset changed (loaded, saved under a new name, cleared). */
    void presetChanged();

    bool isRunning() const noexcept { return server != nullptr && server->isRunning(); }
    /** The port listened on; -1 while not running. */
    int getPort() const noexcept { return isRunning() ? server->getPort() : -1; }
    const WebAccessKey& getKey() const noexcept { return key; }
    /** The running server, for tests and counts; nullptr while off. */
    const WebRemoteServer* getServer() const noexcept { return server.get(); }

    /** What a phone opens: for each IPv4 address of this computer in the local ranges
        (loopback left out), "http://<address>:<port>/?key=<key>". Empty while off. */
    struct AddressToOpen
    {
        juce::String address;
        juce::String url;
    };
    std::vector<AddressToOpen> getAddressesToOpen() const;

    /** The same for a given port, key and address list; pure. */
    static std::vector<AddressToOpen> addressesToOpen (const juce::Array<juce::IPAddress>& addresses, int port,
                                                       const WebAccessKey& key);

    /** The JSON texts of the state's parts, as published; for tests. */
    juce::String slotsJson() const;
    juce::String selectionJson() const;
    juce::String pageJson() const;
    juce::String switchesJson() const;
    juce::String presetJson() const;

private:
    enum Part
    {
        slotsPart = 1,
        selectionPart = 2,
        pagePart = 4,
        switchesPart = 8,
        presetPart = 16,
        allParts = 31
    };

    void selectionChanged() override { changed (selectionPart); }
    void slotsChanged() override { changed (slotsPart); }
    void visiblePageChanged (int) override { changed (pagePart); }
    void switchesChanged() override { changed (switchesPart); }

    void changed (int parts);
    void handleAsyncUpdate() override;
    void publishChanged (int parts, bool evenIfSame);
    void perform (const WebAction& action);
    void restart();
    int portToUse() const noexcept;

    QuickLoadSlots& slots;
    SwitchesModel& switches;
    Options options;
    WebAccessKey key;
    std::unique_ptr<WebRemoteServer> server;
    bool begun = false;
    bool enabled = true;
    int storedPort = WebRemoteServer::defaultPort;
    int pendingParts = 0;
    std::map<int, juce::String> published;

    JUCE_DECLARE_NON_COPYABLE (WebRemote)
};
