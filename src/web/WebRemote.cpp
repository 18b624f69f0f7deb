/*
 * Keeps the browser remote in step with the slots, the switches and the preset. Listener callbacks
 * mark parts of the state as changed, and one async update per message-loop turn publishes them.
 * publishChanged turns each marked part into JSON and sends only the parts whose text differs from
 * what was last sent. begin, setEnabled and setStoredPort go through restart, which replaces the
 * server. Actions from the server's pages arrive on the message thread through perform.
 */
#include "web/WebRemote.h"

#include "remote/PeerAddressFilter.h"

namespace
{
juce::String toJson (juce::DynamicObject* object)
{
    return juce::JSON::toString (juce::var (object), true);
}

bool isUsablePort (int port) noexcept
{
    // Port 0 is refused here, so a stored port of 0 falls back to the default; only portOverride
    // can let the system choose.
    return port > 0 && port <= 65535;
}
} // namespace

WebRemote::WebRemote (QuickLoadSlots& q, SwitchesModel& s, Options o) : slots (q), switches (s), options (std::move (o))
{
    slots.addListener (this);
    switches.addListener (this);
}

WebRemote::~WebRemote()
{
    // Cancelled first so that a queued update cannot reach handleAsyncUpdate once this object is
    // being torn down.
    cancelPendingUpdate();
    switches.removeListener (this);
    slots.removeListener (this);
    server.reset();
}

void WebRemote::begin()
{
    // Later calls do nothing, so the key file is read once per object.
    if (begun)
        return;
    begun = true;
    // An unset keyFile equals a default-constructed File, which selects the data folder's file.
    key = WebAccessKey::loadOrCreate (options.keyFile != juce::File() ? options.keyFile : WebAccessKey::defaultFile());
    restart();
}

void WebRemote::setEnabled (bool shouldBeOn)
{
    if (enabled == shouldBeOn)
        return;
    enabled = shouldBeOn;
    restart();
}

void WebRemote::setStoredPort (int port)
{
    if (!isUsablePort (port))
        port = WebRemoteServer::defaultPort;
    if (storedPort == port)
        return;
    storedPort = port;
    // While an override is in force, the stored port is only remembered and a running server stays
    // where it is.
    if (options.portOverride < 0)
        restart();
}

int WebRemote::portToUse() const noexcept
{
    return options.portOverride >= 0 ? options.portOverride : storedPort;
}

void WebRemote::restart()
{
    if (!begun)
        return;

    // The old server goes before the new one is made, so the two never compete for the port;
    // switching off ends here.
    server.reset();
    if (!enabled)
        return;

    auto serverOptions = options.server;
    serverOptions.port = portToUse();
    auto next = std::make_unique<WebRemoteServer> (key, serverOptions);
    // The lambda captures this, which outlives the server because this object owns it.
    next->onAction = [this] (const WebAction& action) { perform (action); };
    if (!next->start())
    {
        // On failure server stays null, so isRunning is false and later publishes are dropped.
        std::printf ("The web remote could not listen on port %d\n", serverOptions.port);
        return;
    }
    server = std::move (next);
    // A new server knows nothing yet: it gets every part.
    publishChanged (allParts, true);
}

void WebRemote::presetChanged()
{
    changed (presetPart);
}

void WebRemote::changed (int parts)
{
    // Bursts (the settings placing 100 slots, a load that selects and changes the matrix)
    // go out once, on the next turn of the message loop.
    pendingParts |= parts;
    triggerAsyncUpdate();
}

void WebRemote::handleAsyncUpdate()
{
    // Cleared before publishing, so a change raised during publishing queues a fresh round instead
    // of being lost.
    const auto parts = std::exchange (pendingParts, 0);
    publishChanged (parts, false);
}

void WebRemote::publishChanged (int parts, bool evenIfSame)
{
    if (server == nullptr)
        return;

    // Each part's bit maps to its event name and the method that renders it; with allParts the
    // events go out in this order.
    const std::pair<Part, std::pair<const char*, juce::String (WebRemote::*)() const>> table[] = {
        {slotsPart, {"slots", &WebRemote::slotsJson}},    {selectionPart, {"selection", &WebRemote::selectionJson}},
        {pagePart, {"page", &WebRemote::pageJson}},       {switchesPart, {"switches", &WebRemote::switchesJson}},
        {presetPart, {"preset", &WebRemote::presetJson}},
    };

    for (const auto& [part, entry] : table)
    {
        if ((parts & part) == 0)
            continue;
        auto json = (this->*entry.second)();
        // The last text sent for each part; restart's evenIfSame sends every part to a new server
        // even when the text is unchanged.
        auto& last = published[part];
        // The switches' listeners also hear page and settings changes: unchanged parts stay home.
        if (!evenIfSame && json == last)
            continue;
        last = json;
        server->publish (entry.first, json);
    }
}

void WebRemote::perform (const WebAction& action)
{
    // The same calls as the tablet's requests make.
    switch (action.kind)
    {
        case WebAction::Kind::loadSlot:
            slots.requestLoad (action.value);
            break;
        case WebAction::Kind::power:
            switches.setPower (action.value != 0, true);
            break;
        case WebAction::Kind::bypass:
            switches.setBypass (action.value != 0, true);
            break;
        case WebAction::Kind::page:
            slots.setCurrentPage (action.value);
            break;
    }
}

juce::String WebRemote::slotsJson() const
{
    juce::Array<juce::var> list;
    // One entry per slot on every page; an unassigned slot keeps its place with empty texts, so
    // list indices match slot indices.
    for (int i = 0; i < slots.getNumSlots(); ++i)
    {
        const auto& slot = slots.getSlot (i);
        auto* entry = new juce::DynamicObject();
        const bool assigned = slot.hasPreset();
        entry->setProperty ("name", assigned ? slot.getName() : juce::String());
        entry->setProperty ("desc", assigned ? slot.getDescriptionText() : juce::String());
        entry->setProperty ("inst", assigned ? slot.getInstrumentText() : juce::String());
        entry->setProperty ("assigned", assigned);
        list.add (juce::var (entry));
    }
    auto* object = new juce::DynamicObject();
    object->setProperty ("perPage", QuickLoadSlots::slotsPerPage);
    object->setProperty ("slots", list);
    return toJson (object);
}

juce::String WebRemote::selectionJson() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("selected", slots.getSelectedIndex());
    object->setProperty ("waiting", slots.getWaitingIndex());
    return toJson (object);
}

juce::String WebRemote::pageJson() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("page", slots.getCurrentPage());
    object->setProperty ("pages", QuickLoadSlots::numPages);
    return toJson (object);
}

juce::String WebRemote::switchesJson() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("power", switches.isPowerOn());
    object->setProperty ("bypass", switches.isBypassOn());
    return toJson (object);
}

juce::String WebRemote::presetJson() const
{
    auto* object = new juce::DynamicObject();
    // Empty when no name source has been set.
    object->setProperty ("name", getCurrentPresetName != nullptr ? getCurrentPresetName() : juce::String());
    return toJson (object);
}

std::vector<WebRemote::AddressToOpen> WebRemote::getAddressesToOpen() const
{
    // getPort would be -1 while stopped, so no address is built then.
    if (!isRunning())
        return {};
    juce::Array<juce::IPAddress> addresses;
    if (options.listAddresses != nullptr)
        addresses = options.listAddresses();
    else
        juce::IPAddress::findAllAddresses (addresses, false);
    return addressesToOpen (addresses, getPort(), key);
}

std::vector<WebRemote::AddressToOpen> WebRemote::addressesToOpen (const juce::Array<juce::IPAddress>& addresses, int port,
                                                                  const WebAccessKey& key)
{
    std::vector<AddressToOpen> result;
    for (const auto& address : addresses)
    {
        const auto text = address.toString();
        // A phone cannot reach loopback, and a peer outside the local ranges would be refused.
        if (address.isIPv6 || text.startsWith ("127.") || !PeerAddressFilter::isAllowed (text))
            continue;
        result.push_back ({text, "http://" + text + ":" + juce::String (port) + "/?key=" + juce::String (key.getText())});
    }
    return result;
}
