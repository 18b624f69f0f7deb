/*
 * Checks how CommandLine::parse turns the program's arguments into a result: whether the program
 * starts, its exit status, the text for standard output and standard error, and the options it
 * starts with. Each test walks a table of cases through the local parse helper, and SCOPED_TRACE
 * names the case that fails. Accepted command lines must leave both outputs empty with status 0.
 * Refused ones must give status 2, the program name, the reason and then the usage text on
 * standard error. Help and version print to standard output and end with status 0.
 */
#include "app/CommandLine.h"
#include "PartivoxVersion.h"

#include <gtest/gtest.h>

namespace
{
// Every test parses through this, so the arguments under test always follow the same executable
// path, and the messages the tests expect all name the program "partivox".
CommandLine::Result parse (const juce::StringArray& arguments)
{
    return CommandLine::parse (juce::ArgumentList ("/usr/bin/partivox", arguments));
}

// One accepted command line and the options it must give; -1 in a port field is what the tests
// expect when that port option is absent.
struct StartCase
{
    const char* name;
    juce::StringArray arguments;
    bool showWindow, checkForUpdates;
    int remotePort, webPort;
};

// One refused command line and a piece of text its standard error must contain; the sign and
// trailing-text cases give only the quoted value, so the option name in front of it is not checked
// there.
struct RefusedCase
{
    const char* name;
    juce::StringArray arguments;
    const char* reason;
};
} // namespace

TEST (CommandLine, OptionsThatStartTheProgram)
{
    // The cases cover each switch alone, both spellings of a port value (a separate argument and
    // after '='), the range ends 1 and 65535, and a mix given in any order that also mixes the two
    // spellings.
    const StartCase cases[] = {
        { "nothing", {}, true, true, -1, -1 },
        { "no window", { "--no-window" }, false, true, -1, -1 },
        { "no update check", { "--no-update-check" }, true, false, -1, -1 },
        { "ports as separate values", { "--remote-port", "5000", "--web-port", "8080" }, true, true, 5000, 8080 },
        { "ports attached", { "--remote-port=1", "--web-port=65535" }, true, true, 1, 65535 },
        { "everything, any order", { "--web-port", "9000", "--no-window", "--no-update-check", "--remote-port=46000" }, false, false, 46000, 9000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = parse (c.arguments);
        // ASSERT ends the whole test at the first refused case, with the parser's error text as
        // the message, because the option fields have nothing to be compared against then.
        ASSERT_TRUE (result.start) << result.standardError;
        EXPECT_EQ (result.exitStatus, 0);
        EXPECT_TRUE (result.standardOutput.isEmpty());
        EXPECT_TRUE (result.standardError.isEmpty());
        EXPECT_EQ (result.options.showWindow, c.showWindow);
        EXPECT_EQ (result.options.checkForUpdates, c.checkForUpdates);
        EXPECT_EQ (result.options.remotePort, c.remotePort);
        EXPECT_EQ (result.options.webPort, c.webPort);
    }
}

TEST (CommandLine, WrongArgumentsEndTheRunWithTheReasonAndTheUsage)
{
    // Names must match in full, so "--no-win" and "--no-windows" are both unknown. A port value is
    // missing even when another option follows. A port must be plain digits from 1 to 65535. A
    // switch takes no value, an option may not repeat, the two ports may not be equal, and --help
    // does not hide a wrong option.
    const RefusedCase cases[] = {
        { "unknown long option", { "--fullscreen" }, "unknown option \"--fullscreen\"" },
        { "short option", { "-h" }, "unknown option \"-h\"" },
        { "prefix of an option", { "--no-win" }, "unknown option \"--no-win\"" },
        { "option running into another", { "--no-windows" }, "unknown option \"--no-windows\"" },
        { "a file name", { "song.xml" }, "unexpected argument \"song.xml\"" },
        { "port missing at the end", { "--remote-port" }, "--remote-port needs a port number" },
        { "port missing before an option", { "--web-port", "--no-window" }, "--web-port needs a port number" },
        { "port not a number", { "--remote-port", "abc" }, "--remote-port: \"abc\" is not a port number (1 to 65535)" },
        { "port zero", { "--web-port=0" }, "--web-port: \"0\" is not a port number" },
        { "port too large", { "--remote-port", "65536" }, "--remote-port: \"65536\" is not a port number" },
        { "port negative", { "--remote-port=-1" }, "--remote-port: \"-1\" is not a port number" },
        { "port with a sign", { "--remote-port=+80" }, "\"+80\" is not a port number" },
        { "port with trailing text", { "--remote-port", "80x" }, "\"80x\" is not a port number" },
        { "port empty after =", { "--web-port=" }, "--web-port: \"\" is not a port number" },
        { "switch with a value", { "--no-window=yes" }, "--no-window takes no value" },
        { "option twice", { "--remote-port", "1", "--remote-port", "2" }, "--remote-port is given more than once" },
        { "the same port twice", { "--remote-port", "6000", "--web-port", "6000" }, "--remote-port and --web-port name the same port" },
        { "help does not hide a wrong option", { "--help", "--bogus" }, "unknown option \"--bogus\"" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = parse (c.arguments);
        EXPECT_FALSE (result.start);
        EXPECT_EQ (result.exitStatus, 2);
        EXPECT_TRUE (result.standardOutput.isEmpty());
        // The message starts with the program name and a colon, contains the reason, and also
        // contains the full usage text.
        EXPECT_TRUE (result.standardError.startsWith ("partivox: ")) << result.standardError;
        EXPECT_TRUE (result.standardError.contains (c.reason)) << result.standardError;
        EXPECT_TRUE (result.standardError.contains (CommandLine::usage ("partivox"))) << "the usage follows the reason";
    }
}

TEST (CommandLine, HelpAndVersionPrintAndEnd)
{
    // --help ends with status 0 and writes only to standard output, where each option appears on a
    // line of its own, indented by two spaces and followed by a space.
    const auto help = parse ({ "--help" });
    EXPECT_FALSE (help.start);
    EXPECT_EQ (help.exitStatus, 0);
    EXPECT_TRUE (help.standardError.isEmpty());
    EXPECT_TRUE (help.standardOutput.startsWith ("Usage: partivox [OPTION]...\n"));
    for (const auto* option : { "--help", "--version", "--no-window", "--no-update-check", "--remote-port N", "--web-port N" })
        EXPECT_TRUE (help.standardOutput.contains ("\n  " + juce::String (option) + " ")) << option;
    // No line of the help text may be longer than 90 characters.
    for (const auto& line : juce::StringArray::fromLines (help.standardOutput))
        EXPECT_LE (line.length(), 90) << line;

    const auto version = parse ({ "--version" });
    EXPECT_FALSE (version.start);
    EXPECT_EQ (version.exitStatus, 0);
    // The version answer is the product name, the version text from PartivoxVersion and a newline.
    EXPECT_EQ (version.standardOutput, "Partivox " + juce::String (PartivoxVersion::text) + "\n");

    // Help wins over version and over options that would start the program.
    EXPECT_EQ (parse ({ "--no-window", "--version", "--help" }).standardOutput, help.standardOutput);
}
