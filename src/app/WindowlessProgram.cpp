/*
 * Builds the core with a display area that is always empty, finishes its start with no window
 * hooks, prints where the remotes can be reached and, given an update site, runs the update check
 * and prints the page of a newer version.
 */
#include "app/WindowlessProgram.h"

#include "PartivoxVersion.h"

#include <iostream>

PartivoxCore::Options WindowlessProgram::withoutDisplay (PartivoxCore::Options options)
{
    options.getDisplayArea = [] { return juce::Rectangle<int>(); };
    return options;
}

WindowlessProgram::WindowlessProgram (PartivoxCore::Options options, juce::URL updateSite)
    : core (withoutDisplay (std::move (options))),
      updateChecker (updateSite, PartivoxVersion::text)
{
    // Empty hooks: there is no window size to read or set.
    core.finishStart ({});

    // Someone starting it by hand (or reading the journal of its service) learns where to reach it.
    const auto& server = core.getRemoteServer();
    auto& web = core.getWebRemote();
    // The browser remote reads as switched off when disabled, and as not listening when enabled
    // but not running.
    std::cout << "Partivox runs without a window. Tablet remote: "
              << (server.isListening() ? "TCP port " + juce::String (server.getPort()) : juce::String ("not listening"))
              << "; browser remote: "
              << (web.isRunning() ? "port " + juce::String (web.getPort()) : juce::String (web.isEnabled() ? "not listening" : "switched off"))
              << ". SIGTERM or SIGINT ends it." << std::endl;

    // With no update site the checker is never started and onFinished stays unset.
    if (updateSite.isEmpty())
        return;
    updateChecker.onFinished = [this] {
        if (! updateChecker.isUpToDate())
            std::cout << "A newer version of Partivox is available: " << updateChecker.getUpdatesPage().toString (false) << std::endl;
    };
    updateChecker.start();
}

WindowlessProgram::~WindowlessProgram()
{
    // The callback is cleared before stopping, so a check ending during shutdown calls nothing
    // that uses this object.
    updateChecker.onFinished = nullptr;
    updateChecker.stop();
}
