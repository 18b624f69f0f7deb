#pragma once

// Clients for the browser remote's server, as a test drives it: plain HTTP requests (each on
// a connection of its own) and an event stream read on a thread of its own. Built on
// Boost.Beast, like the server, so that neither side parses HTTP by hand.

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>

// Asio's and Beast's write functions end in an enable_if pointer that defaults to 0; GCC
// reports that default at each call below, not in the headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"

namespace partivox::test
{
struct HttpAnswer
{
    /** 0 when the server closed without answering (or did not answer in time). */
    int status = 0;
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;

    std::string header (const std::string& name) const
    {
        const auto found = headers.find (name);
        return found != headers.end() ? found->second : std::string();
    }
};

/** One request on a fresh connection to host:port, answered within the time or not at all. */
inline HttpAnswer httpRequest (const std::string& host, int port, const std::string& method, const std::string& target,
                               const std::map<std::string, std::string>& headers = {}, const std::string& body = {},
                               int timeoutMs = 5000)
{
    namespace beast = boost::beast;
    namespace http = beast::http;
    boost::asio::io_context context;
    beast::tcp_stream stream (context);
    HttpAnswer answer;

    beast::error_code ec;
    stream.expires_after (std::chrono::milliseconds (timeoutMs));
    stream.connect (boost::asio::ip::tcp::endpoint (boost::asio::ip::make_address (host), (unsigned short) port), ec);
    if (ec)
        return answer;

    http::request<http::string_body> request (http::string_to_verb (method), target, 11);
    request.set (http::field::host, host + ":" + std::to_string (port));
    for (const auto& [name, value] : headers)
        request.set (name, value);
    request.body() = body;
    request.keep_alive (false);
    request.prepare_payload();

    // Read and write with deadlines on a thread of the context's own.
    bool done = false;
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::async_write (
        stream, request,
        [&] (beast::error_code writeError, size_t)
        {
            if (writeError)
            {
                done = true;
                return;
            }
            http::async_read (
                stream, buffer, response,
                [&] (beast::error_code readError, size_t)
                {
                    done = true;
                    if (readError)
                        return;
                    answer.status = (int) response.result_int();
                    for (const auto& field : response)
                        answer.headers[juce::String (std::string (field.name_string())).toLowerCase().toStdString()] =
                            std::string (field.value());
                    answer.body = response.body();
                });
        });
    context.run_for (std::chrono::milliseconds (timeoutMs + 500));
    juce::ignoreUnused (done);
    return answer;
}

/** An open event stream: the events arrive on a thread of its own and wait in a queue. */
class EventStream
{
public:
    struct Event
    {
        std::string name, data;
        /** When the reader had it whole. */
        std::chrono::steady_clock::time_point arrived;
    };

    /** Opens /events with these headers (the cookie, usually); status() says how it went. */
    EventStream (const std::string& host, int port, const std::map<std::string, std::string>& headers)
    {
        reader = std::thread ([this, host, port, headers] { read (host, port, headers); });
    }

    ~EventStream() { close(); }

    void close()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            stop = true;
            // The reader sits in a blocking read: the system call wakes it.
            if (socketHandle >= 0)
                ::shutdown (socketHandle, SHUT_RDWR);
        }
        if (reader.joinable())
            reader.join();
    }

    /** Waits until the answer's status is known (0: the connection closed first). */
    int status (int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> guard (lock);
        changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return statusKnown; });
        return httpStatus;
    }

    /** The next event of that name (others before it are dropped), if one comes in time. */
    std::optional<Event> next (const std::string& name, int timeoutMs = 3000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        std::unique_lock<std::mutex> guard (lock);
        for (;;)
        {
            while (!events.empty())
            {
                auto e = events.front();
                events.pop_front();
                if (e.name == name)
                    return e;
            }
            if (ended)
                return std::nullopt;
            if (changed.wait_until (guard, deadline) == std::cv_status::timeout && events.empty())
                return std::nullopt;
        }
    }

    /** Everything received so far, taken. */
    std::deque<Event> take()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::exchange (events, {});
    }

    /** Whether the server has closed the stream, waiting up to the time for it. */
    bool closedWithin (int timeoutMs)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return ended; });
    }

private:
    void read (const std::string& host, int port, const std::map<std::string, std::string>& headers)
    {
        namespace asio = boost::asio;
        asio::io_context context;
        auto s = std::make_unique<asio::ip::tcp::socket> (context);
        boost::system::error_code ec;
        s->connect (asio::ip::tcp::endpoint (asio::ip::make_address (host), (unsigned short) port), ec);
        {
            const std::lock_guard<std::mutex> guard (lock);
            socketHandle = s->native_handle();
            if (stop)
                ::shutdown (socketHandle, SHUT_RDWR);
        }
        if (!ec)
        {
            std::string request =
                "GET /events HTTP/1.1\r\nHost: " + host + ":" + std::to_string (port) + "\r\nAccept: text/event-stream\r\n";
            for (const auto& [name, value] : headers)
                request += name + ": " + value + "\r\n";
            request += "\r\n";
            asio::write (*s, asio::buffer (request), ec);
        }

        std::string pending;
        bool headerDone = false;
        char chunk[4096];
        while (!ec && !stop)
        {
            const auto n = s->read_some (asio::buffer (chunk), ec);
            pending.append (chunk, n);
            if (!headerDone)
            {
                const auto end = pending.find ("\r\n\r\n");
                if (end == std::string::npos)
                    continue;
                const auto statusLine = pending.substr (0, pending.find ("\r\n"));
                const std::lock_guard<std::mutex> guard (lock);
                httpStatus = statusLine.size() > 12 ? std::atoi (statusLine.c_str() + 9) : 0;
                statusKnown = true;
                headerDone = true;
                pending.erase (0, end + 4);
                changed.notify_all();
            }
            for (auto blank = pending.find ("\n\n"); blank != std::string::npos; blank = pending.find ("\n\n"))
            {
                Event e;
                e.arrived = std::chrono::steady_clock::now();
                for (const auto& line : juce::StringArray::fromLines (juce::String (pending.substr (0, blank))))
                {
                    if (line.startsWith ("event: "))
                        e.name = line.substring (7).toStdString();
                    else if (line.startsWith ("data: "))
                        e.data += line.substring (6).toStdString();
                }
                pending.erase (0, blank + 2);
                if (!e.name.empty())
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    events.push_back (e);
                    changed.notify_all();
                }
            }
        }

        const std::lock_guard<std::mutex> guard (lock);
        socketHandle = -1;
        statusKnown = true;
        ended = true;
        changed.notify_all();
    }

    std::thread reader;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable changed;
    int socketHandle = -1;
    bool statusKnown = false, ended = false;
    int httpStatus = 0;
    std::deque<Event> events;
};
} // namespace partivox::test

#pragma GCC diagnostic pop
