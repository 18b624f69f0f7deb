#include "web/WebRemoteServer.h"

#include "remote/PeerAddressFilter.h"
#include "web/WebPage.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <deque>
#include <list>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

// Asio's and Beast's write and post functions end in an enable_if pointer that defaults to
// 0; GCC reports that default at each call in this file, not in the headers.
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"

namespace
{
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr const char* cookieName = "partivox_remote_key";

using Event = std::shared_ptr<const std::string>;

/** The value of `name` in a query ("a=1&key=…"); empty when it is not there. */
std::string_view queryValue (std::string_view query, std::string_view name)
{
    while (!query.empty())
    {
        const auto end = std::min (query.find ('&'), query.size());
        const auto pair = query.substr (0, end);
        const auto equals = pair.find ('=');
        if (equals != std::string_view::npos && pair.substr (0, equals) == name)
            return pair.substr (equals + 1);
        query.remove_prefix (std::min (end + 1, query.size()));
    }
    return {};
}

/** The value of the cookie `name` in a Cookie header ("a=1; name=…"); empty when absent. */
std::string_view cookieValue (std::string_view header, std::string_view name)
{
    while (!header.empty())
    {
        const auto end = std::min (header.find (';'), header.size());
        auto pair = header.substr (0, end);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix (1);
        const auto equals = pair.find ('=');
        if (equals != std::string_view::npos && pair.substr (0, equals) == name)
            return pair.substr (equals + 1);
        header.remove_prefix (std::min (end + 1, header.size()));
    }
    return {};
}

/** Where accepted actions go: the owner's handler, on the message thread. The network
    thread holds it weakly, so an action that arrives after the server stopped is dropped. */
struct ActionSink
{
    std::function<void (const WebAction&)> handler;
};

class Connection;

/** The server's state on the network thread. */
struct ServerState
{
    ServerState (const WebAccessKey& k, const WebRemoteServer::Options& o) : key (k), options (o) {}

    const WebAccessKey key;
    const WebRemoteServer::Options options;
    std::weak_ptr<ActionSink> actions;

    // Network thread only.
    std::list<std::weak_ptr<Connection>> connections; // oldest first
    std::vector<std::pair<std::string, Event>> parts; // in the order first published

    // Read by any thread.
    // Counted by the connections as they come and go; read by any thread.
    std::shared_ptr<std::atomic<int>> numStreams = std::make_shared<std::atomic<int>> (0);
    std::shared_ptr<std::atomic<int>> numConnections = std::make_shared<std::atomic<int>> (0);

    void broadcast (const std::string& part, const std::string& json);
    void forgetClosed();
};

/** One client socket: requests and answers until it asks for the event stream, then only
    events. Owned by its pending operations, as is usual with asio. Network thread. */
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    Connection (ServerState& s, tcp::socket socket) :
        server (s), stream (std::move (socket)), buffer ((size_t) (s.options.maxHeaderBytes + s.options.maxBodyBytes))
    {
        ++*connectionCount;
    }

    ~Connection()
    {
        --*connectionCount;
        if (streaming)
            --*streamCount;
    }

    void start() { readRequest(); }

    /** Whether closing it to make room costs nothing a client waits for. */
    bool isIdleRequestSide() const noexcept { return !streaming && !answering; }
    bool isStreaming() const noexcept { return streaming; }
    bool isOpen() const noexcept { return stream.socket().is_open(); }

    void close()
    {
        beast::error_code ignored;
        stream.socket().shutdown (tcp::socket::shutdown_both, ignored);
        stream.close();
    }

    void send (const Event& event)
    {
        if (!streaming || !isOpen())
            return;
        if (queuedBytes + event->size() > (size_t) server.options.maxQueuedEventBytes)
        {
            close();
            return;
        }
        queue.push_back (event);
        queuedBytes += event->size();
        if (!writing)
            writeNext();
    }

private:
    void readRequest()
    {
        parser.emplace();
        parser->header_limit ((std::uint32_t) server.options.maxHeaderBytes);
        parser->body_limit ((std::uint64_t) server.options.maxBodyBytes);
        stream.expires_after (std::chrono::milliseconds (server.options.requestTimeoutMs));
        http::async_read (stream, buffer, *parser,
                          [self = shared_from_this()] (beast::error_code ec, size_t)
                          {
                              if (ec)
                                  self->close();
                              else
                                  self->handle (self->parser->release());
                          });
    }

    using Request = http::request<http::string_body>;
    using Response = http::response<http::string_body>;

    Response makeResponse (const Request& request, http::status status, std::string contentType, std::string body)
    {
        Response response (status, request.version());
        response.set (http::field::server, "Partivox");
        response.set (http::field::cache_control, "no-store");
        response.set ("X-Content-Type-Options", "nosniff");
        response.set ("Referrer-Policy", "no-referrer");
        if (!contentType.empty())
            response.set (http::field::content_type, contentType);
        response.body() = std::move (body);
        return response;
    }

    Response plain (const Request& request, http::status status, std::string text)
    {
        return makeResponse (request, status, "text/plain; charset=utf-8", std::move (text) + "\n");
    }

    void handle (Request request)
    {
        const auto target = std::string_view (request.target().data(), request.target().size());
        const auto question = target.find ('?');
        const auto path = std::string (target.substr (0, question));
        const auto query = question == std::string_view::npos ? std::string_view() : target.substr (question + 1);

        const auto cookies = request[http::field::cookie];
        const auto fromQuery = queryValue (query, "key");
        const auto fromCookie = cookieValue (std::string_view (cookies.data(), cookies.size()), cookieName);
        // Both are compared, always, so the time taken does not tell which one was tried.
        const bool queryMatches = server.key.matches (fromQuery.data(), fromQuery.size());
        const bool cookieMatches = server.key.matches (fromCookie.data(), fromCookie.size());

        if (!queryMatches && !cookieMatches)
            return answer (plain (request, http::status::forbidden,
                                  "This remote needs its key: open the address that Partivox shows in its remote set-up."),
                           false);

        const auto method = request.method();
        if (method == http::verb::get)
        {
            if (path == "/events")
                return openStream (request);

            if (path == "/" && queryMatches)
            {
                // The key moves from the address into a cookie, and the address bar (and the
                // history) keeps the bare address.
                auto response = plain (request, http::status::see_other, "See /");
                response.set (http::field::location, "/");
                response.set (http::field::set_cookie, std::string (cookieName) + "=" + server.key.getText() +
                                                           "; Path=/; Max-Age=34560000; HttpOnly; SameSite=Strict");
                return answer (std::move (response), request.keep_alive());
            }

            if (const auto asset = WebPage::find (path))
            {
                auto response =
                    makeResponse (request, http::status::ok, asset->contentType, std::string (asset->data, asset->size));
                if (path == "/")
                {
                    response.set ("Content-Security-Policy", "default-src 'none'; script-src 'self'; style-src 'self'; "
                                                             "img-src 'self'; connect-src 'self'; base-uri 'none'; "
                                                             "form-action 'none'; frame-ancestors 'none'");
                    response.set ("X-Frame-Options", "DENY");
                }
                return answer (std::move (response), request.keep_alive());
            }
            return answer (plain (request, http::status::not_found, "Not here."), request.keep_alive());
        }

        if (method == http::verb::post)
        {
            if (path != "/action")
                return answer (plain (request, http::status::not_found, "Not here."), request.keep_alive());
            return takeAction (request);
        }

        auto response = plain (request, http::status::method_not_allowed, "Only GET and POST.");
        response.set (http::field::allow, "GET, POST");
        answer (std::move (response), false);
    }

    void takeAction (const Request& request)
    {
        // A page of another site cannot send this: it has no key and the cookie stays
        // behind (SameSite=Strict); the type and the origin are checked all the same.
        const auto type = request[http::field::content_type];
        if (std::string_view (type.data(), type.size()).substr (0, 16) != "application/json")
            return answer (plain (request, http::status::unsupported_media_type, "Send JSON."), request.keep_alive());

        const auto origin = request[http::field::origin];
        const auto host = request[http::field::host];
        if (!origin.empty() && std::string (origin.data(), origin.size()) != "http://" + std::string (host.data(), host.size()))
            return answer (plain (request, http::status::forbidden, "Wrong origin."), false);

        const auto action = WebAction::parse (juce::String::fromUTF8 (request.body().data(), (int) request.body().size()));
        if (!action.has_value())
            return answer (plain (request, http::status::bad_request, "Not an action."), request.keep_alive());

        // Handed over and answered at once: nothing here waits for the message thread.
        auto weakSink = server.actions;
        const auto posted = juce::MessageManager::callAsync (
            [weakSink, a = *action]
            {
                if (auto sink = weakSink.lock())
                    if (sink->handler != nullptr)
                        sink->handler (a);
            });
        if (!posted)
            return answer (plain (request, http::status::service_unavailable, "Partivox is closing."), false);

        auto response = makeResponse (request, http::status::no_content, {}, {});
        answer (std::move (response), request.keep_alive());
    }

    void answer (Response response, bool keepAlive)
    {
        response.keep_alive (keepAlive);
        response.prepare_payload();
        auto owned = std::make_shared<Response> (std::move (response));
        answering = true;
        stream.expires_after (std::chrono::milliseconds (server.options.writeTimeoutMs));
        http::async_write (stream, *owned,
                           [self = shared_from_this(), owned, keepAlive] (beast::error_code ec, size_t)
                           {
                               self->answering = false;
                               if (ec || !keepAlive)
                                   self->close();
                               else
                                   self->readRequest();
                           });
    }

    void openStream (const Request& request)
    {
        if (streamCount->load() >= server.options.maxStreams)
            return answer (plain (request, http::status::service_unavailable, "Too many remotes are open."), false);

        streaming = true;
        ++*streamCount;

        // A phone that leaves the network without closing is found by the system's
        // keep-alive probes, not by a timer of ours. The system's buffer for a page that
        // stops reading stays small, so that the queue's cap, not the kernel, decides when
        // it is dropped.
        const auto handle = stream.socket().native_handle();
        const int on = 1, idle = 20, interval = 5, count = 3, sendBuffer = 64 * 1024;
        ::setsockopt (handle, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof (sendBuffer));
        ::setsockopt (handle, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof (on));
        ::setsockopt (handle, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof (idle));
        ::setsockopt (handle, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof (interval));
        ::setsockopt (handle, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof (count));

        // A stream has no end and no length; the browser reconnects one second after a
        // drop and gets the whole state again.
        send (std::make_shared<const std::string> ("HTTP/1.1 200 OK\r\n"
                                                   "Content-Type: text/event-stream; charset=utf-8\r\n"
                                                   "Cache-Control: no-store\r\n"
                                                   "X-Content-Type-Options: nosniff\r\n"
                                                   "Connection: keep-alive\r\n\r\n"
                                                   "retry: 1000\n\n"));
        for (const auto& part : server.parts)
            send (part.second);
        watchForClose();
    }

    /** A client says nothing on its stream; anything it sends, or its leaving, ends it. */
    void watchForClose()
    {
        stream.expires_never();
        stream.async_read_some (asio::buffer (discard),
                                [self = shared_from_this()] (beast::error_code, size_t) { self->close(); });
    }

    void writeNext()
    {
        if (queue.empty() || !isOpen())
        {
            writing = false;
            return;
        }
        writing = true;
        auto event = queue.front();
        stream.expires_after (std::chrono::milliseconds (server.options.writeTimeoutMs));
        asio::async_write (stream, asio::buffer (*event),
                           [self = shared_from_this(), event] (beast::error_code ec, size_t)
                           {
                               self->queuedBytes -= event->size();
                               self->queue.pop_front();
                               if (ec)
                               {
                                   self->writing = false;
                                   self->close();
                                   return;
                               }
                               self->writeNext();
                           });
    }

    ServerState& server;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    std::shared_ptr<std::atomic<int>> streamCount = server.numStreams;
    std::shared_ptr<std::atomic<int>> connectionCount = server.numConnections;
    bool streaming = false, answering = false, writing = false;
    std::deque<Event> queue;
    size_t queuedBytes = 0;
    char discard[64];
};

void ServerState::forgetClosed()
{
    connections.remove_if (
        [] (const std::weak_ptr<Connection>& c)
        {
            const auto live = c.lock();
            return live == nullptr || !live->isOpen();
        });
}

void ServerState::broadcast (const std::string& part, const std::string& json)
{
    auto event = std::make_shared<const std::string> ("event: " + part + "\ndata: " + json + "\n\n");

    const auto known = std::find_if (parts.begin(), parts.end(), [&] (const auto& p) { return p.first == part; });
    if (known != parts.end())
        known->second = event;
    else
        parts.emplace_back (part, event);

    for (const auto& weak : connections)
        if (auto c = weak.lock())
            c->send (event);
}
} // namespace

//==============================================================================
/** Everything that exists while the server runs: the listening socket, the network
    thread and the state it serves. Made and destroyed on the message thread. */
class WebRemoteServer::Running : private juce::Thread
{
public:
    Running (const WebAccessKey& key, const Options& options, std::function<void (const WebAction&)> handler) :
        juce::Thread ("Partivox web remote"), state (key, options), sink (std::make_shared<ActionSink>())
    {
        sink->handler = std::move (handler);
        state.actions = sink;
    }

    ~Running() override
    {
        // Nothing more reaches the owner, even from actions already on their way.
        sink.reset();
        context.stop();
        stopThread (-1);
        // The context takes its pending operations, and with them every connection, along.
        acceptor.reset();
        backOff.reset();
    }

    bool listen()
    {
        beast::error_code ec;
        const auto address = state.options.bindAddress.isEmpty()
                                 ? asio::ip::address_v4::any()
                                 : asio::ip::make_address_v4 (state.options.bindAddress.toStdString(), ec);
        if (ec)
            return false;

        acceptor = std::make_unique<tcp::acceptor> (context);
        const tcp::endpoint endpoint (address, (unsigned short) state.options.port);
        acceptor->open (endpoint.protocol(), ec);
        if (!ec)
            acceptor->set_option (asio::socket_base::reuse_address (true), ec);
        if (!ec)
            acceptor->bind (endpoint, ec);
        if (!ec)
            acceptor->listen (asio::socket_base::max_listen_connections, ec);
        if (ec)
        {
            acceptor.reset();
            return false;
        }
        port = acceptor->local_endpoint (ec).port();
        backOff = std::make_unique<asio::steady_timer> (context);
        accept();
        startThread();
        return true;
    }

    void publish (std::string part, std::string json)
    {
        asio::post (context, [this, part = std::move (part), json = std::move (json)] { state.broadcast (part, json); });
    }

    int port = -1;
    ServerState state;

private:
    void run() override { context.run(); }

    void accept()
    {
        acceptor->async_accept (
            [this] (beast::error_code ec, tcp::socket socket)
            {
                if (ec == asio::error::operation_aborted)
                    return;
                if (!ec)
                {
                    admit (std::move (socket));
                    accept();
                    return;
                }
                // Out of descriptors, most likely: try again a little later instead of
                // spinning on an error that will not clear at once.
                backOff->expires_after (std::chrono::milliseconds (50));
                backOff->async_wait (
                    [this] (beast::error_code waitError)
                    {
                        if (!waitError)
                            accept();
                    });
            });
    }

    void admit (tcp::socket socket)
    {
        // Refused before a single byte is read from it.
        if (!PeerAddressFilter::isAllowedPeer (socket.native_handle()))
            return;

        state.forgetClosed();
        if ((int) state.connections.size() >= state.options.maxConnections)
        {
            // Room is made by the oldest connection that no page is waiting on; open
            // streams are never given up for a newcomer.
            const auto oldest = std::find_if (state.connections.begin(), state.connections.end(),
                                              [] (const auto& weak)
                                              {
                                                  const auto c = weak.lock();
                                                  return c != nullptr && c->isIdleRequestSide();
                                              });
            if (oldest == state.connections.end())
                return;
            if (auto c = oldest->lock())
                c->close();
            state.connections.erase (oldest);
        }

        beast::error_code ignored;
        socket.set_option (tcp::no_delay (true), ignored); // events are small and must not wait
        auto connection = std::make_shared<Connection> (state, std::move (socket));
        state.connections.push_back (connection);
        connection->start();
    }

    asio::io_context context{1};
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<asio::steady_timer> backOff;
    std::shared_ptr<ActionSink> sink;
};

//==============================================================================
WebRemoteServer::WebRemoteServer (WebAccessKey k, Options o) : key (std::move (k)), options (std::move (o)) {}

WebRemoteServer::~WebRemoteServer()
{
    stop();
}

bool WebRemoteServer::start()
{
    if (running != nullptr)
        return true;
    if (!key.isValid())
        return false;

    auto next = std::make_unique<Running> (key, options, onAction);
    if (!next->listen())
        return false;
    running = std::move (next);
    return true;
}

void WebRemoteServer::stop()
{
    running.reset();
}

int WebRemoteServer::getPort() const noexcept
{
    return running != nullptr ? running->port : -1;
}

void WebRemoteServer::publish (const juce::String& part, const juce::String& json)
{
    if (running != nullptr)
        running->publish (part.toStdString(), json.toStdString());
}

int WebRemoteServer::getNumStreams() const noexcept
{
    return running != nullptr ? running->state.numStreams->load() : 0;
}

int WebRemoteServer::getNumConnections() const noexcept
{
    return running != nullptr ? running->state.numConnections->load() : 0;
}
