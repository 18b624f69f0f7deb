#pragma once

// A real browser for tests: headless Chromium driven through chromedriver's WebDriver
// protocol (Debian's packages chromium and chromium-driver). Each session is a browser of
// its own with a fresh profile; it runs in the test's network namespace.

#include "WebTestClient.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace partivox::test
{
/** One chromedriver for a test; its sessions are the browsers. */
class BrowserDriver
{
public:
    /** Starts chromedriver on a free port of loopback; problem() says why it could not. */
    BrowserDriver()
    {
        for (const auto& [path, package] :
             {std::pair{"/usr/bin/chromium", "chromium"}, std::pair{"/usr/bin/chromedriver", "chromium-driver"}})
        {
            if (!juce::File (path).existsAsFile())
            {
                error = juce::String (path) + " is missing: install the Debian package " + package;
                return;
            }
        }

        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        port = probe.getBoundPort();
        probe.close();

        pid = ::fork();
        if (pid == 0)
        {
            const auto portArgument = "--port=" + std::to_string (port);
            ::execl ("/usr/bin/chromedriver", "chromedriver", portArgument.c_str(), "--allowed-ips=127.0.0.1", "--silent",
                     (char*) nullptr);
            ::_exit (127);
        }
        for (int i = 0; i < 100; ++i)
        {
            const auto status = httpRequest ("127.0.0.1", port, "GET", "/status", {}, {}, 500);
            if (status.status == 200 && status.body.find ("\"ready\":true") != std::string::npos)
                return;
            juce::Thread::sleep (100);
        }
        error = "chromedriver did not start";
    }

    ~BrowserDriver()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool ready() const { return error.isEmpty(); }
    const juce::String& problem() const { return error; }

    /** A WebDriver command; the "value" of its answer (void when it failed, with the
        failure in lastError). */
    juce::var command (const std::string& method, const std::string& path, const juce::var& body = {})
    {
        const auto text = body.isVoid() ? std::string() : juce::JSON::toString (body, true).toStdString();
        const auto answer = httpRequest ("127.0.0.1", port, method, path, {{"Content-Type", "application/json"}}, text, 60000);
        const auto parsed = juce::JSON::parse (juce::String (answer.body));
        if (answer.status != 200)
        {
            lastError = juce::String (answer.status) + " " + parsed["value"]["message"].toString();
            return {};
        }
        lastError.clear();
        const auto value = parsed["value"];
        return value.isVoid() ? juce::var (true) : value;
    }

    juce::String lastError;

private:
    juce::String error;
    int port = 0;
    pid_t pid = -1;
};

/** One browser window, at a viewport size of the test's choice. */
class BrowserSession
{
public:
    BrowserSession (BrowserDriver& d, int width = 390, int height = 844, bool phone = true) : driver (d)
    {
        profile = juce::File::createTempFile ("chromium-profile");
        profile.createDirectory();

        juce::Array<juce::var> args;
        for (const auto* a : {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                              "--disable-background-networking", "--disable-component-update", "--disable-sync",
                              "--disable-dev-shm-usage", "--hide-scrollbars"})
            args.add (a);
        args.add ("--user-data-dir=" + profile.getFullPathName());
        args.add ("--window-size=" + juce::String (width) + "," + juce::String (height));

        auto* chrome = new juce::DynamicObject();
        chrome->setProperty ("binary", "/usr/bin/chromium");
        chrome->setProperty ("args", args);
        auto* always = new juce::DynamicObject();
        always->setProperty ("browserName", "chrome");
        always->setProperty ("goog:chromeOptions", juce::var (chrome));
        auto* capabilities = new juce::DynamicObject();
        capabilities->setProperty ("alwaysMatch", juce::var (always));
        auto* body = new juce::DynamicObject();
        body->setProperty ("capabilities", juce::var (capabilities));

        const auto created = driver.command ("POST", "/session", juce::var (body));
        id = created["sessionId"].toString().toStdString();
        if (id.empty())
        {
            error = "no browser session: " + driver.lastError;
            return;
        }

        // The exact viewport of a phone held upright or a tablet, whatever the window adds.
        auto* metrics = new juce::DynamicObject();
        metrics->setProperty ("width", width);
        metrics->setProperty ("height", height);
        metrics->setProperty ("deviceScaleFactor", 1);
        metrics->setProperty ("mobile", phone);
        auto* cdp = new juce::DynamicObject();
        cdp->setProperty ("cmd", "Emulation.setDeviceMetricsOverride");
        cdp->setProperty ("params", juce::var (metrics));
        driver.command ("POST", path ("/goog/cdp/execute"), juce::var (cdp));
    }

    ~BrowserSession()
    {
        if (!id.empty())
            driver.command ("DELETE", "/session/" + id);
        profile.deleteRecursively();
    }

    bool ready() const { return error.isEmpty(); }
    const juce::String& problem() const { return error; }

    bool open (const juce::String& url)
    {
        auto* body = new juce::DynamicObject();
        body->setProperty ("url", url);
        return !driver.command ("POST", path ("/url"), juce::var (body)).isVoid();
    }

    /** Runs a script in the page and returns what it returns. */
    juce::var run (const juce::String& script)
    {
        auto* body = new juce::DynamicObject();
        body->setProperty ("script", script);
        body->setProperty ("args", juce::Array<juce::var>());
        return driver.command ("POST", path ("/execute/sync"), juce::var (body));
    }

    /** Waits until a script returns true (the test's message loop turns meanwhile). */
    bool waitFor (const juce::String& condition, int timeoutMs = 5000)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        while (juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            if (run ("return !!(" + condition + ");").equals (true))
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        return false;
    }

    /** A real click (the browser's own pointer events) on the element a CSS selector finds. */
    bool click (const juce::String& selector)
    {
        auto* find = new juce::DynamicObject();
        find->setProperty ("using", "css selector");
        find->setProperty ("value", selector);
        const auto element = driver.command ("POST", path ("/element"), juce::var (find));
        const auto elementId = element["element-6066-11e4-a52e-4f735466cecf"].toString().toStdString();
        if (elementId.empty())
            return false;
        return !driver.command ("POST", path ("/element/" + elementId + "/click"), juce::var (new juce::DynamicObject()))
                    .isVoid();
    }

    /** The class list of the slot element for a slot index (shown on the current page). */
    juce::String slotClasses (int slot)
    {
        return run ("const e = document.querySelector('.slot[data-slot=\"" + juce::String (slot) +
                    "\"]'); return e ? e.className : '';")
            .toString();
    }

    juce::String text (const juce::String& selector)
    {
        return run ("const e = document.querySelector('" + selector + "'); return e ? e.textContent : null;").toString();
    }

    juce::Image screenshot()
    {
        const auto base64 = driver.command ("GET", path ("/screenshot")).toString();
        juce::MemoryOutputStream png;
        if (!juce::Base64::convertFromBase64 (png, base64))
            return {};
        return juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
    }

private:
    std::string path (const std::string& rest) const { return "/session/" + id + rest; }

    BrowserDriver& driver;
    std::string id;
    juce::File profile;
    juce::String error;
};
} // namespace partivox::test
