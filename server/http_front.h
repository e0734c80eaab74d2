#pragma once
// The service's HTTP front: Boost.Beast over Asio, event-driven, so a connection costs a little memory and
// no thread, whatever its client does. A few I/O threads read and write every connection; the handlers
// (database work, replays) run on a bounded pool of worker threads, and their answers go back to the
// connection's strand.
//
// What a slow or hostile client can hold is bounded:
//   - the head and body of one request (and a TLS handshake) must arrive within one deadline in all, not
//     per read, so a client that trickles a byte at a time is cut off once it runs out;
//   - a kept-alive connection waits for its next request only so long;
//   - one client address holds at most so many connections at once;
//   - each route reads a body only up to its own limit (413 beyond), and a head only up to its own;
//   - handlers waiting for a worker are bounded too: beyond, the request is answered 503 at once.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace scores {

struct HttpRequest {
    std::string method;  ///< "GET", "HEAD", "POST", ...
    std::string path;    ///< percent-decoded
    std::vector<std::pair<std::string, std::string>> params;   ///< the query's, decoded, in order
    std::vector<std::pair<std::string, std::string>> headers;  ///< names in lower case
    std::string body;
    std::string peer;                  ///< the client's address, as the connection has it
    std::vector<std::string> matches;  ///< the route's match: [0] the path, [1].. its groups

    bool has_param(const std::string& key) const;
    /// The first value of `key`, or empty.
    std::string get_param_value(const std::string& key) const;
    /// The value of a header (any case), or empty.
    std::string get_header_value(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;

    void set_content(std::string b, std::string type) {
        body = std::move(b);
        contentType = std::move(type);
    }
    void set_header(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

/// Routes by method and a regular expression over the whole path; the first that matches serves. A HEAD is
/// served by the GET route, without its body.
class Router {
public:
    void add(const std::string& method, const std::string& pattern, size_t maxBodyBytes, Handler handler);
    void Get(const std::string& pattern, Handler h) { add("GET", pattern, 0, std::move(h)); }

    struct Route {
        std::string method;
        std::regex pattern;
        size_t maxBodyBytes = 0;
        Handler handler;
    };
    /// The route for this request, with the path's match; null when none. `pathKnown` tells a path that
    /// some other method would serve (405) from one nothing serves (404).
    const Route* find(const std::string& method, const std::string& path, std::vector<std::string>& matches,
                      bool& pathKnown) const;

    /// Fills the body of an answer the front makes itself (404, 405, 413, 400, 503); plain text when unset.
    std::function<void(const HttpRequest&, HttpResponse&)> errorBody;
    /// One line per request: method, path and status (never a header or a body).
    std::function<void(const std::string&)> log;

private:
    std::vector<Route> routes_;
};

struct FrontSettings {
    int ioThreads = 2;
    int workers = 16;                    ///< threads running handlers (each holds a database connection)
    size_t maxWaiting = 4096;            ///< requests waiting for a worker before more are answered 503
    std::chrono::milliseconds requestDeadline{10'000};  ///< a request's head and body (and TLS handshake), in all
    std::chrono::milliseconds idleDeadline{60'000};     ///< a kept-alive connection's wait for its next request
    std::chrono::milliseconds writeDeadline{10'000};    ///< an answer's write
    int maxPerAddress = 256;             ///< connections of one client address at once
    size_t maxHeadBytes = 16 * 1024;
    std::string certFile, keyFile;       ///< PEM; both set: https only
};

class Front {
public:
    Front(const Router& router, FrontSettings settings);
    ~Front();
    /// False when the certificate or its key cannot be used (with the reason).
    bool valid(std::string& why) const;
    /// Listens on host:port (port 0: a free one); the port, or -1.
    int bind(const std::string& host, int port);
    /// Serves until stop(), on the calling thread and the other I/O threads.
    void run();
    /// Serves on threads of its own until stop() or destruction.
    void start();
    /// Ends serving: the listener closes, connections are dropped, workers finish their request.
    void stop();
    /// Connections open now (for the tests, which wait for a count rather than for time).
    size_t openConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scores
