/*
 * Turns the program's arguments into StartOptions, or into a result that only prints and exits.
 * One table of long options drives both the parser and the usage text. parse checks every argument
 * before acting on any, so an error anywhere wins over --help; duplicates, stray values and bad
 * ports become usage errors that carry the usage text. After the loop a port clash is rejected,
 * and then --help, or else --version, turns the result into output only.
 */
#include "app/CommandLine.h"

#include "PartivoxVersion.h"
#include "remote/RemoteIds.h"
#include "web/WebRemoteServer.h"

namespace
{
enum class Option
{
    help,
    version,
    noWindow,
    noUpdateCheck,
    remotePort,
    webPort
};

struct OptionEntry
{
    Option option;
    bool takesPort;
    /** Its name, how it is written with its value, and what it does, as the usage lists it. */
    juce::ConsoleApplication::Command text;
};

const std::vector<OptionEntry>& optionTable()
{
    static const std::vector<OptionEntry> table {
        { Option::help, false, { "--help", "--help", "show this help and end", {}, {} } },
        { Option::version, false, { "--version", "--version", "show the version and end", {}, {} } },
        { Option::noWindow, false,
          { "--no-window", "--no-window",
            "run without a window and without a display, driven by the tablet or browser remote; "
            "SIGTERM or SIGINT ends it like a confirmed quit",
            {}, {} } },
        { Option::noUpdateCheck, false,
          { "--no-update-check", "--no-update-check", "do not ask the maker's site for a newer version at start", {}, {} } },
        { Option::remotePort, true,
          { "--remote-port", "--remote-port N",
            "the tablet remote's TCP port for this run (default " + juce::String (RemoteIds::defaultPort)
                + "; the tablet app itself always connects to " + juce::String (RemoteIds::defaultPort) + ")",
            {}, {} } },
        { Option::webPort, true,
          { "--web-port", "--web-port N",
            "the browser remote's port for this run (default: the one in the settings, first "
                + juce::String (WebRemoteServer::defaultPort) + "); the settings keep theirs",
            {}, {} } },
    };
    return table;
}

const OptionEntry* findOption (const juce::ArgumentList::Argument& argument)
{
    // Short options and plain words find no entry and become errors in parse; the name match also
    // accepts the --name=value form.
    if (! argument.isLongOption())
        return nullptr;
    for (const auto& entry : optionTable())
        if (argument.isLongOption (entry.text.commandOption))
            return &entry;
    return nullptr;
}

/** A TCP port written in decimal digits only: 1..65535, else -1. */
int parsePort (const juce::String& text)
{
    // The digit check rejects signs and spaces, and the five-character cap keeps getIntValue from
    // overflowing. "00080" gives 80, "99999" passes the cap but is over 65535, and "-1" fails.
    if (text.isEmpty() || text.length() > 5 || ! text.containsOnly ("0123456789"))
        return -1;
    const auto port = text.getIntValue();
    return port >= 1 && port <= 65535 ? port : -1;
}

juce::String programNameOf (const juce::ArgumentList& arguments)
{
    // "/usr/bin/partivox" gives "partivox"; a name without a slash is kept whole, and an empty one
    // is replaced by the default.
    const auto name = arguments.executableName.fromLastOccurrenceOf ("/", false, false);
    return name.isNotEmpty() ? name : juce::String ("partivox");
}

CommandLine::Result usageError (const juce::String& reason, const juce::String& programName)
{
    CommandLine::Result result;
    result.start = false;
    result.exitStatus = CommandLine::usageErrorStatus;
    result.standardError << programName << ": " << reason << "\n\n" << CommandLine::usage (programName);
    return result;
}
} // namespace

juce::String CommandLine::usage (const juce::String& programName)
{
    juce::String text;
    text << "Usage: " << programName << " [OPTION]...\n"
         << "Divides what one keyboard plays into voices for up to 32 instruments.\n\nOptions:\n";

    constexpr int descriptionColumn = 22, lineWidth = 90;
    for (const auto& entry : optionTable())
    {
        auto line = ("  " + entry.text.argumentDescription).paddedRight (' ', descriptionColumn);
        // The descriptions wrap at word boundaries, indented under their first line.
        for (const auto& word : juce::StringArray::fromTokens (entry.text.shortDescription, " ", {}))
        {
            // The second test keeps a lone indent from being flushed as a blank line, so a word
            // too long for any line still lands after the indent.
            if (line.length() + 1 + word.length() > lineWidth && line.trim().isNotEmpty())
            {
                text << line.trimEnd() << "\n";
                line = juce::String().paddedRight (' ', descriptionColumn);
            }
            // After padding, the first word starts exactly at column 22; an option text of 22
            // characters or more gets a single space instead.
            line << (line.endsWithChar (' ') ? "" : " ") << word;
        }
        text << line << "\n";
    }
    return text;
}

CommandLine::Result CommandLine::parse (const juce::ArgumentList& arguments)
{
    const auto programName = programNameOf (arguments);
    Result result;
    juce::Array<Option> seen;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto argument = arguments[i];
        const auto* entry = findOption (argument);
        if (entry == nullptr)
            return usageError ((argument.isOption() ? "unknown option \"" : "unexpected argument \"") + argument.text + "\"",
                               programName);

        const auto& name = entry->text.commandOption;
        // Repeats are found by option, not by text, so --web-port 1 followed by --web-port=2 also
        // counts as a repeat.
        if (seen.contains (entry->option))
            return usageError (name + " is given more than once", programName);
        seen.add (entry->option);

        const bool valueAttached = argument.text.containsChar ('=');
        int port = -1;
        if (entry->takesPort)
        {
            juce::String value;
            // A following argument that looks like an option is not taken as the value, so
            // "--web-port --no-window" reports a missing port; "--web-port=" gives an empty value,
            // which parsePort rejects.
            if (valueAttached)
                value = argument.getLongOptionValue();
            else if (i + 1 < arguments.size() && ! arguments[i + 1].isOption())
                value = arguments[++i].text;
            else
                return usageError (name + " needs a port number", programName);

            port = parsePort (value);
            if (port < 0)
                return usageError (name + ": \"" + value + "\" is not a port number (1 to 65535)", programName);
        }
        else if (valueAttached)
        {
            return usageError (name + " takes no value", programName);
        }

        switch (entry->option)
        {
            // Acted on after the loop, once every argument is known to be valid.
            case Option::help:
            case Option::version:
                break;
            case Option::noWindow:
                result.options.showWindow = false;
                break;
            case Option::noUpdateCheck:
                result.options.checkForUpdates = false;
                break;
            case Option::remotePort:
                result.options.remotePort = port;
                break;
            case Option::webPort:
                result.options.webPort = port;
                break;
        }
    }

    // The check needs remotePort above 0 because both ports default to -1. It comes before --help,
    // so a clash is reported even then.
    if (result.options.remotePort > 0 && result.options.remotePort == result.options.webPort)
        return usageError ("--remote-port and --web-port name the same port", programName);

    // Help is tested first, so when both --help and --version are given only the usage is printed.
    if (seen.contains (Option::help))
    {
        result.start = false;
        result.standardOutput = usage (programName);
    }
    else if (seen.contains (Option::version))
    {
        result.start = false;
        result.standardOutput << "Partivox " << PartivoxVersion::text << "\n";
    }
    return result;
}
