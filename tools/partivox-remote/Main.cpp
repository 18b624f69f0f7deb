// partivox-remote: a command-line stand-in for the tablet remote. It finds hosts by their
// announcements, shows what a host sends, and sends the requests the tablet can send.

#include "remote/RemoteClient.h"
#include "remote/RemoteIds.h"
#include "remote/RemoteTrees.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <map>

namespace
{
// Exit status for bad command lines, kept apart from the 1 that the commands return when a socket,
// connection or request fails.
constexpr int usageError = 2;

int usage()
{
    std::cerr << "usage:\n"
                 "  partivox-remote [--port N] discover [--seconds S]\n"
                 "  partivox-remote [--port N] watch HOST [PORT]\n"
                 "  partivox-remote [--port N] send HOST preset N | power on|off | bypass on|off | page N | ping\n"
                 "The port is 45454 unless given. discover listens until stopped, or for S seconds.\n";
    return usageError;
}

// Renders a tree as XML on a single line with no header, so each tree printed by watch or send
// takes exactly one output line.
juce::String oneLine (const juce::ValueTree& tree)
{
    return tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Accepts an optional leading minus and then one to nine digits, so getIntValue cannot overflow an
// int (999999999 is the largest). For example "-12" passes, while "-", "1e3" and "1234567890"
// fail. Negative values pass here and are rejected by the callers.
bool isNumber (const juce::String& s)
{
    const auto digits = s.startsWithChar ('-') ? s.substring (1) : s;
    return digits.isNotEmpty() && digits.containsOnly ("0123456789") && digits.length() <= 9;
}

/** A datagram is taken only when it is exactly one announcement element. */
std::unique_ptr<juce::XmlElement> parseAnnouncement (const juce::String& text)
{
    // The first and the last '<' must both be at index 0, so the text holds exactly one '<' and
    // nothing before it. Only a single self-closing element gets through: no declaration, no
    // children, no closing tag and no leading whitespace.
    if (text.length() > 1024 || text.indexOfChar ('<') != 0 || text.lastIndexOfChar ('<') != 0)
        return nullptr;

    auto xml = juce::XmlDocument::parse (text);
    if (xml == nullptr || ! xml->hasTagName (RemoteIds::serviceElement.toString()))
        return nullptr;
    return xml;
}

int discover (int port, double seconds)
{
    juce::DatagramSocket socket;
    if (! socket.bindToPort (port))
    {
        std::cerr << "cannot listen on UDP port " << port << "\n";
        return 1;
    }

    std::map<juce::String, juce::String> seen; // address:port -> id
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    // A duration of zero listens until the process is stopped. Otherwise the loop ends at the
    // deadline.
    while (seconds <= 0 || juce::Time::getMillisecondCounterHiRes() < end)
    {
        // The 100 ms wait means the deadline is checked at least that often even when no datagrams
        // arrive. Both a timeout (0) and an error (-1) just loop again.
        if (socket.waitUntilReady (true, 100) != 1)
            continue;

        char buffer[2048];
        juce::String sender;
        int senderPort = 0;
        const auto n = socket.read (buffer, (int) sizeof (buffer), false, sender, senderPort);
        if (n <= 0)
            continue;

        // The buffer is not null-terminated, so the byte count n bounds the decoding.
        const auto xml = parseAnnouncement (juce::String::fromUTF8 (buffer, n));
        if (xml == nullptr)
            continue;

        const auto address = xml->getStringAttribute (RemoteIds::serviceAddress.toString());
        const auto hostPort = xml->getStringAttribute (RemoteIds::servicePort.toString());
        // Hosts are deduplicated by the address and port they announce, not by the sender, so
        // repeated announcements print only once. The id kept is the one from the first
        // announcement.
        const auto key = address + ":" + hostPort;
        if (seen.count (key) > 0)
            continue;

        seen[key] = xml->getStringAttribute (RemoteIds::serviceId.toString());
        std::cout << address << " " << hostPort << " \"" << xml->getStringAttribute (RemoteIds::serviceName.toString())
                  << "\" id=" << seen[key] << " (from " << sender << ")" << std::endl;
    }
    return 0;
}

bool connectTo (RemoteClient& client, const juce::String& host, int port)
{
    if (client.connect (host, port, 3000))
        return true;
    std::cerr << "cannot connect to " << host << ":" << port << "\n";
    return false;
}

int watch (const juce::String& host, int port)
{
    RemoteClient client;
    // connectTo has already printed the reason, so the caller only returns the failure code.
    if (! connectTo (client, host, port))
        return 1;

    while (client.isConnected())
    {
        // A receive that is not valid after the one-second wait is skipped, and isConnected is
        // checked again.
        const auto tree = client.receive (1000);
        if (tree.isValid())
            std::cout << oneLine (tree) << std::endl;
    }
    std::cerr << "the host closed the connection\n";
    return 0;
}

int send (const juce::String& host, int port, const juce::StringArray& args)
{
    // JUCE's StringArray returns an empty string for an index out of range, so "ping" with no
    // value reads safely here.
    const auto what = args[0];
    const auto value = args[1];
    juce::ValueTree request;

    // Each branch also checks the word count, so any extra word falls through to usage. For
    // example "preset 3" matches, but "preset 3 x" does not.
    if (what == "preset" && isNumber (value) && args.size() == 2)
        request = RemoteTrees::buildPresetRequest (value.getIntValue());
    else if (what == "page" && isNumber (value) && args.size() == 2)
        request = RemoteTrees::buildVisiblePageRequest (value.getIntValue());
    else if ((what == "power" || what == "bypass") && (value == "on" || value == "off") && args.size() == 2)
        request =
            what == "power" ? RemoteTrees::buildPowerRequest (value == "on") : RemoteTrees::buildBypassRequest (value == "on");
    else if (what == "ping" && args.size() == 1)
        request = RemoteTrees::buildPing().setProperty ("sentAt", juce::Time::currentTimeMillis(), nullptr);
    else
        return usage();

    // The request is built before connecting, so a bad command line never opens a connection.
    RemoteClient client;
    if (! connectTo (client, host, port))
        return 1;

    // The host greets every client with the slot list, power and bypass; what comes after
    // the request is its answer.
    for (int i = 0; i < 3 && client.receive (2000).isValid(); ++i)
    {}

    // The monotonic counter times the round trip. The wall-clock sentAt stamp only makes the
    // request unique, so its echo can be recognised at 160.
    const auto sentAt = juce::Time::getMillisecondCounterHiRes();
    if (! client.send (request))
    {
        std::cerr << "the request could not be sent\n";
        return 1;
    }

    if (what == "ping")
    {
        // Trees other than the echo are skipped. The 5000 ms limit applies to each wait, so the
        // loop gives up only after five seconds with nothing received.
        for (;;)
        {
            const auto tree = client.receive (5000);
            if (! tree.isValid())
            {
                std::cerr << "no answer to the ping\n";
                return 1;
            }
            if (tree.isEquivalentTo (request))
            {
                std::cout << oneLine (tree) << "\nanswered in "
                          << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - sentAt) << " ms" << std::endl;
                return 0;
            }
        }
    }

    // Whatever the request changed comes back at once.
    for (auto tree = client.receive (500); tree.isValid(); tree = client.receive (500))
        std::cout << oneLine (tree) << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    int port = RemoteIds::defaultPort;
    // "--port N" may appear anywhere. Removing it leaves the command at index 0. If "--port" is
    // the last word, the value is empty and isNumber sends the user to usage.
    const auto portFlag = args.indexOf ("--port");
    if (portFlag >= 0)
    {
        if (! isNumber (args[portFlag + 1]))
            return usage();
        port = args[portFlag + 1].getIntValue();
        args.removeRange (portFlag, 2);
    }
    if (port <= 0 || port > 65535)
        return usage();

    // With no words left, this is empty and falls through to usage.
    const auto command = args[0];

    if (command == "discover")
    {
        double seconds = 0;
        // "--seconds 0" also means listen forever.
        if (args.size() == 3 && args[1] == "--seconds" && isNumber (args[2]))
            seconds = args[2].getIntValue();
        else if (args.size() != 1)
            return usage();
        return discover (port, seconds);
    }

    // A port given after HOST takes precedence over "--port" for watch.
    if (command == "watch" && (args.size() == 2 || (args.size() == 3 && isNumber (args[2]))))
        return watch (args[1], args.size() == 3 ? args[2].getIntValue() : port);

    if (command == "send" && args.size() >= 3)
        return send (args[1], port, juce::StringArray (args.begin() + 2, args.size() - 2));

    return usage();
}
