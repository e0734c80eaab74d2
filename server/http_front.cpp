/*
 * Serves HTTP/1.1, with or without TLS, over one io_context and a worker pool. An admitted socket
 * has its own strand and a Connection, which waits for a request, reads its head, picks the route,
 * reads the body and posts the route's handler to the pool. The handler's answer is posted back to
 * the strand and written, and the connection then waits for the next request or closes.
 * Connections share the per-address counts under a mutex and two atomic counters. Routes must be
 * added before serving begins, since connections keep pointers to them. bind() comes before run()
 * or start().
 */
#include "http_front.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace scores {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

bool HttpRequest::has_param(const std::string& key) const {
    return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == key; });
}

// An absent key and a key with an empty value both give "", so has_param() is what tells them
// apart. With duplicates the first in the query wins.
std::string HttpRequest::get_param_value(const std::string& key) const {
    for (const auto& p : params)
        if (p.first == key) return p.second;
    return "";
}

std::string HttpRequest::get_header_value(const std::string& name) const {
    // onHead() stores header names in lower case, so lowering the wanted name is enough for a
    // match in any case.
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& h : headers)
        if (h.first == lower) return h.second;
    return "";
}

void Router::add(const std::string& method, const std::string& pattern, size_t maxBodyBytes, Handler handler) {
    routes_.push_back({method, std::regex(pattern), maxBodyBytes, std::move(handler)});
}

// Tries the routes in the order they were added. A path match with the wrong method only sets
// pathKnown and the search goes on, so a later route for the same path can still serve; matches is
// filled only on success.
const Router::Route* Router::find(const std::string& method, const std::string& path, std::vector<std::string>& matches,
                                  bool& pathKnown) const {
    const std::string wanted = method == "HEAD" ? "GET" : method;
    pathKnown = false;
    for (const Route& r : routes_) {
        std::smatch m;
        if (!std::regex_match(path, m, r.pattern)) continue;
        pathKnown = true;
        if (r.method != wanted) continue;
        // Copies the groups out as strings, because the smatch only points into the path; a group
        // that took no part becomes an empty string.
        matches.assign(m.begin(), m.end());
        return &r;
    }
    return nullptr;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Percent-decoding; `plusIsSpace` for a query. False on a broken escape.
bool decodeInto(const std::string& in, std::string& out, bool plusIsSpace) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%') {
            // An escape needs two characters after the percent sign: in "%41" i is 0 and 2 < 3
            // passes, while "%4" stops here with 2 >= 2.
            if (i + 2 >= in.size()) return false;
            const int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += char(hi * 16 + lo);
            i += 2;
        } else if (plusIsSpace && in[i] == '+') {
            out += ' ';
        } else {
            out += in[i];
        }
    }
    return true;
}

// Splits the target at the first '?' and decodes each piece after splitting, so an escaped '&' or
// '=' stays part of its key or value. "/a%20b?x=1+2&y" gives the path "/a b" and the parameters x
// = "1 2" and y = "". On false, req may be partly filled.
bool parseTarget(const std::string& target, HttpRequest& req) {
    const size_t q = target.find('?');
    // With no '?' q is npos and substr takes the whole target. The leading slash is required, so
    // forms such as "*" or a full URL are refused.
    if (!decodeInto(target.substr(0, q), req.path, false) || req.path.empty() || req.path[0] != '/') return false;
    if (q == std::string::npos) return true;
    const std::string query = target.substr(q + 1);
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(at, end - at);
        if (!part.empty()) {
            const size_t eq = part.find('=');
            std::string k, v;
            if (!decodeInto(part.substr(0, eq), k, true)) return false;
            if (eq != std::string::npos && !decodeInto(part.substr(eq + 1), v, true)) return false;
            req.params.emplace_back(std::move(k), std::move(v));
        }
        // Steps past the '&'. At the last part end equals query.size(), so at becomes one more
        // than the size and the loop ends.
        at = end + 1;
    }
    return true;
}

const char* reasonOf(int status) {
    return http::obsolete_reason(http::status(status)).data();
}

}  // namespace

struct Front::Impl {
    // Members are initialised in the order they are declared, so settings is ready before ioc and
    // pool read their thread counts from it; both counts are raised to at least 1.
    Impl(const Router& r, FrontSettings s)
        : router(r), settings(std::move(s)), ioc(std::max(settings.ioThreads, 1)), acceptor(ioc),
          pool(size_t(std::max(settings.workers, 1))), tls(asio::ssl::context::tls_server) {
        if (!settings.certFile.empty()) {
            try {
                tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                asio::ssl::context::no_tlsv1_1);
                tls.use_certificate_chain_file(settings.certFile);
                tls.use_private_key_file(settings.keyFile, asio::ssl::context::pem);
                secure = true;
            } catch (const std::exception& e) {
                // A constructor failure is kept as text for valid(). secure stays false here, so
                // the caller must check valid() before serving, or connections would be plain.
                tlsProblem = e.what();
            }
        }
    }

    class Connection;

    void accept();
    /// Takes a place for `address`; false when it holds its share already.
    bool admit(const std::string& address) {
        std::lock_guard lock(perAddressMutex);
        int& n = perAddress[address];
        // n starts at 0 for a new address. With a limit of 256 the 256th connection sees 255 and
        // enters, and the next sees 256 and is turned away with nothing counted.
        if (n >= settings.maxPerAddress) return false;
        ++n;
        ++open;
        return true;
    }
    // Undoes one successful admit(). An address's entry goes with its last connection, so the map
    // holds no more addresses than are connected.
    void leave(const std::string& address) {
        std::lock_guard lock(perAddressMutex);
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
        --open;
    }

    // Before the io_context: connections it still holds when it goes give their places back here.
    std::mutex perAddressMutex;
    std::map<std::string, int> perAddress;
    std::atomic<size_t> open{0};
    std::atomic<size_t> waiting{0};
    const Router& router;
    FrontSettings settings;
    asio::io_context ioc;
    tcp::acceptor acceptor;
    asio::thread_pool pool;
    asio::ssl::context tls;
    bool secure = false;
    std::string tlsProblem;
    std::vector<std::thread> threads;
    bool stopped = false;
};

/// One client connection, on its own strand: its reads, deadlines and writes never run at once.
class Front::Impl::Connection : public std::enable_shared_from_this<Connection> {
public:
    // idle_ takes its executor from the socket before the body moves the socket away. The timer
    // therefore completes on the same strand as the stream.
    Connection(Impl& front, tcp::socket socket, std::string address)
        : front_(front), address_(std::move(address)), idle_(socket.get_executor()) {
        if (front.secure)
            tls_.emplace(beast::tcp_stream(std::move(socket)), front.tls);
        else
            plain_.emplace(std::move(socket));
    }
    // Gives back the place that accept() took with admit() before it made this object.
    ~Connection() { front_.leave(address_); }

    // Kept apart from the constructor because shared_from_this() works only once a shared_ptr owns
    // the object. From here each pending operation holds a reference, and the connection is
    // destroyed when none is left.
    void start() {
        if (tls_) {
            tcp().expires_after(front_.settings.requestDeadline);
            tls_->async_handshake(asio::ssl::stream_base::server,
                                  [self = shared_from_this()](beast::error_code ec) {
                                      if (!ec) self->awaitRequest();
                                  });
        } else {
            awaitRequest();
        }
    }

private:
    beast::tcp_stream& tcp() { return tls_ ? tls_->next_layer() : *plain_; }

    /// Bytes the TLS stream holds already, decrypted or not yet: the socket would not wake for those.
    bool tlsHasInput() {
        SSL* ssl = tls_->native_handle();
        return SSL_has_pending(ssl) == 1 || BIO_ctrl_pending(SSL_get_rbio(ssl)) > 0;
    }

    // Calls f with whichever stream is set; f must be generic, since both branches are compiled.
    template <typename F>
    void withStream(F&& f) {
        if (tls_)
            f(*tls_);
        else
            f(*plain_);
    }

    /// Between requests a connection waits for the first byte of the next one, up to the idle deadline;
    /// the request's own deadline starts with that byte.
    void awaitRequest() {
        // Bytes of the next request already read (here, or decrypted inside the TLS stream) need no wait.
        if (buffer_.size() > 0 || (tls_ && tlsHasInput())) {
            readHead();
            return;
        }
        // The stream's deadline covers operations begun on the tcp_stream, not a wait on its raw
        // socket, so idle_ keeps the time here instead.
        tcp().expires_never();
        idle_.expires_after(front_.settings.idleDeadline);
        idle_.async_wait([self = shared_from_this()](beast::error_code ec) {
            // Cancelling makes the wait below finish with an error, and that handler closes the
            // connection. When a byte came first, the timer's own wait was cancelled and ec is
            // set.
            if (!ec) self->tcp().socket().cancel();
        });
        tcp().socket().async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
            self->idle_.cancel();
            if (ec) return self->close();
            self->readHead();
        });
    }

    void readHead() {
        // A parser serves one message, so each request gets a new one. buffer_ is kept, because it
        // may already hold bytes of this request.
        parser_.emplace();
        parser_->header_limit(uint32_t(front_.settings.maxHeadBytes));
        // Set once for head and body: onHead() does not renew it, so with 10 seconds a head that
        // took 7 leaves 3 for the body.
        tcp().expires_after(front_.settings.requestDeadline);
        withStream([&](auto& s) {
            http::async_read_header(s, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
                self->onHead(ec);
            });
        });
    }

    void onHead(beast::error_code ec) {
        if (ec == http::error::header_limit) return fail(431, "the request head is too large");
        if (ec == beast::error::timeout || ec) return close();
        auto& head = parser_->get();
        // Starts from an empty request, so no parameters, headers or matches of the previous one
        // on this connection remain.
        req_ = HttpRequest{};
        req_.method = std::string(head.method_string());
        req_.peer = address_;
        for (const auto& field : head) {
            std::string name(field.name_string());
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            req_.headers.emplace_back(std::move(name), std::string(field.value()));
        }
        if (!parseTarget(std::string(head.target()), req_)) return fail(400, "the request target cannot be read");
        bool pathKnown = false;
        route_ = front_.router.find(req_.method, req_.path, req_.matches, pathKnown);
        const auto announced = parser_->content_length();
        // A chunked body announces no length, so it has to be tested separately from
        // Content-Length.
        const bool bodyless = !parser_->chunked() && (!announced || *announced == 0);
        if (!route_) {
            // Nothing here reads a body: after one the connection cannot go on.
            keepAlive_ = head.keep_alive() && bodyless;
            return answerWithError(pathKnown ? 405 : 404);
        }
        if (announced && *announced > route_->maxBodyBytes) return fail(413, "the request body is too large");
        keepAlive_ = head.keep_alive();
        // Covers chunked bodies, whose size is known only as they arrive; onBody() turns the
        // overrun into a 413.
        parser_->body_limit(route_->maxBodyBytes);
        withStream([&](auto& s) {
            http::async_read(s, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
                self->onBody(ec);
            });
        });
    }

    void onBody(beast::error_code ec) {
        if (ec == http::error::body_limit) return fail(413, "the request body is too large");
        if (ec) return close();
        // The request is in, so its deadline must not run on while the handler waits or works.
        tcp().expires_never();
        req_.body = std::move(parser_->get().body());
        // fetch_add returns the count before this request: with a maximum of 2, the third waiting
        // request sees 2, takes its count back and gets a 503.
        if (front_.waiting.fetch_add(1) >= front_.settings.maxWaiting) {
            --front_.waiting;
            return answerWithError(503);
        }
        // No stream operation is pending until write() runs, so the worker can use req_ and route_
        // without a lock. The waiting count drops as the handler begins, so running handlers are
        // not part of it.
        asio::post(front_.pool, [self = shared_from_this()] {
            --self->front_.waiting;
            HttpResponse res;
            try {
                self->route_->handler(self->req_, res);
            } catch (const std::exception&) {
                // Drops whatever the handler had filled in before it threw.
                res = HttpResponse{};
                res.status = 500;
                if (self->front_.router.errorBody) self->front_.router.errorBody(self->req_, res);
            }
            // The stream may be touched only on its strand, so the worker hands the answer over
            // rather than writing it.
            asio::post(self->tcp().get_executor(), [self, res = std::move(res)]() mutable { self->write(std::move(res)); });
        });
    }

    /// An answer the front makes itself; the connection ends after it when its body was never read.
    void answerWithError(int status) {
        HttpResponse res;
        res.status = status;
        if (front_.router.errorBody)
            front_.router.errorBody(req_, res);
        else
            res.set_content(std::string(reasonOf(status)) + "\n", "text/plain; charset=utf-8");
        write(std::move(res));
    }

    // For requests that were not read to their end: the start of the next one cannot be found, so
    // the connection closes after the answer. The text in why is used only when the router has no
    // errorBody.
    void fail(int status, const char* why) {
        keepAlive_ = false;
        if (req_.method.empty()) req_.method = "?";
        HttpResponse res;
        res.status = status;
        if (front_.router.errorBody)
            front_.router.errorBody(req_, res);
        else
            res.set_content(std::string(why) + "\n", "text/plain; charset=utf-8");
        write(std::move(res));
    }

    void write(HttpResponse res) {
        if (front_.router.log) front_.router.log(req_.method + " " + req_.path + " " + std::to_string(res.status));
        auto out = std::make_shared<http::response<http::string_body>>();
        out->version(11);
        out->result(unsigned(res.status));
        if (!res.contentType.empty()) out->set(http::field::content_type, res.contentType);
        // set() replaces a field of the same name, so the last of several equal names stays, and a
        // Content-Type here overrides contentType.
        for (const auto& [name, value] : res.headers) out->set(name, value);
        out->keep_alive(keepAlive_);
        out->body() = std::move(res.body);
        // Derives Content-Length from the body, so it must follow the body's move. A HEAD answer
        // thus states the length its GET would have.
        out->prepare_payload();
        tcp().expires_after(front_.settings.writeDeadline);
        // Holds out as well as the connection, because the asynchronous write only refers to the
        // message.
        auto done = [self = shared_from_this(), out](beast::error_code ec, size_t) {
            if (ec || !self->keepAlive_) return self->close();
            self->awaitRequest();
        };
        if (req_.method == "HEAD") {
            // The serializer must also outlive the write, so the completion handler captures it.
            // Only the header is sent, though the body was set.
            auto sr = std::make_shared<http::response_serializer<http::string_body>>(*out);
            withStream([&](auto& s) {
                http::async_write_header(s, *sr, [done, sr](beast::error_code ec, size_t n) { done(ec, n); });
            });
        } else {
            withStream([&](auto& s) { http::async_write(s, *out, done); });
        }
    }

    void close() {
        beast::error_code ignored;
        tcp().socket().shutdown(tcp::socket::shutdown_both, ignored);
        tcp().close();
    }

    Impl& front_;
    std::string address_;
    std::optional<beast::tcp_stream> plain_;
    std::optional<beast::ssl_stream<beast::tcp_stream>> tls_;
    asio::steady_timer idle_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    HttpRequest req_;
    const Router::Route* route_ = nullptr;
    bool keepAlive_ = true;
};

void Front::Impl::accept() {
    // The new socket gets a strand of its own, while this handler runs on the acceptor's executor.
    // The next accept is issued from the handler, so one is pending at a time.
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (!ec) {
            beast::error_code e;
            const auto peer = socket.remote_endpoint(e);
            const std::string address = e ? std::string("?") : peer.address().to_string();
            if (admit(address)) {
                socket.set_option(tcp::no_delay(true), e);  // small answers must not wait on a delayed ACK
                std::make_shared<Connection>(*this, std::move(socket), address)->start();
            } else {
                socket.close(e);  // this address holds its share: the connection is refused outright
            }
        }
        accept();
    });
}

Front::Front(const Router& router, FrontSettings settings) : impl_(std::make_unique<Impl>(router, std::move(settings))) {}

Front::~Front() { stop(); }

bool Front::valid(std::string& why) const {
    why = impl_->tlsProblem;
    return why.empty();
}

int Front::bind(const std::string& host, int port) {
    beast::error_code ec;
    // make_address() parses numeric addresses only and looks up no names, so "localhost" is mapped
    // by hand and other names give -1.
    auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) return -1;
    const tcp::endpoint at(address, uint16_t(port));
    impl_->acceptor.open(at.protocol(), ec);
    if (ec) return -1;
    // Allows a restart to bind while old connections linger in TIME_WAIT. An error here is passed
    // over, as bind() overwrites ec.
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    impl_->acceptor.bind(at, ec);
    if (ec) return -1;
    impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return -1;
    // Only queues the first accept; its handler runs once run() or start() gives the io_context a
    // thread.
    impl_->accept();
    return impl_->acceptor.local_endpoint().port();
}

void Front::run() {
    auto work = asio::make_work_guard(impl_->ioc);
    // Starts at 1 because the calling thread is one of the I/O threads: a setting of 2 adds one
    // thread.
    for (int i = 1; i < impl_->settings.ioThreads; ++i) impl_->threads.emplace_back([this] { impl_->ioc.run(); });
    impl_->ioc.run();
}

void Front::start() {
    for (int i = 0; i < std::max(impl_->settings.ioThreads, 1); ++i)
        impl_->threads.emplace_back([this] {
            // Each thread holds its own guard, since start() returns at once and a guard local to
            // it would be gone.
            auto work = asio::make_work_guard(impl_->ioc);
            impl_->ioc.run();
        });
}

// A second call returns at once, which lets the destructor follow an explicit stop(). The I/O
// threads end first, then the pool finishes its running and queued handlers; answers they post to
// the stopped io_context are not written.
void Front::stop() {
    if (impl_->stopped) return;
    impl_->stopped = true;
    impl_->ioc.stop();
    // An I/O thread that calls this skips itself, since a thread cannot join itself.
    for (auto& t : impl_->threads)
        if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
    impl_->pool.join();
}

size_t Front::openConnections() const { return impl_->open; }

}  // namespace scores
