#pragma once

#include <juce_core/juce_core.h>

/** What the command line asks of one run. The defaults are a start from the desktop menu. */
struct StartOptions
{
    /** False: the whole program without a window (no display needed), ended by SIGTERM or
        SIGINT like a confirmed quit. */
    bool showWindow = true;
    bool checkForUpdates = true;
    /** The tablet remote's TCP port for this run; -1 keeps the protocol's (45454). */
    int remotePort = -1;
    /** The browser remote's port for this run; -1 keeps the one in the global settings.
        The stored port is not changed by it. */
    int webPort = -1;
};

/** Reads the program's arguments with the framework's argument list, before the framework
    or anything else starts: a run that only prints (--help, --version) or that was given a
    wrong option ends at once, having touched no file, port or display.

    Every option is a long option; `--name value` and `--name=value` are the same. An
    option given twice, a value that is missing or not a port number, or anything that is
    not one of the options is a usage error: the reason and the usage on standard error,
    exit status 2. */
class CommandLine
{
public:
    /** The exit status of a usage error (as the shell's own builtins use it). */
    static constexpr int usageErrorStatus = 2;

    struct Result
    {
        /** Start the program with `options`; otherwise print the two texts and end with
            `exitStatus`. */
        bool start = true;
        StartOptions options;
        int exitStatus = 0;
        juce::String standardOutput, standardError;
    };

    static Result parse (const juce::ArgumentList& arguments);

    /** The usage text that --help prints, for a program called `programName`. */
    static juce::String usage (const juce::String& programName);
};
