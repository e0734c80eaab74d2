#pragma once
// The game's side of the network module (dicefuse-net, net/net_api.h): finding it, opening it on first use,
// checking its version, and C++ wrappers of its table. Nothing here links cpp-httplib or OpenSSL; a game that
// never asks for the network never maps them.
//
// A module, once opened, stays loaded until the process ends (OpenSSL keeps process-wide state and exit
// handlers that must not outlive their code), so every open of the same path gives the same Module.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DfNetApi;
struct DfNetClient;

namespace net {

struct Request {
    std::string method, path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body, contentType;
};

/// `error` set: no answer came (the text says why), `status` and `body` mean nothing.
struct Response {
    int status = 0;
    std::string body;
    std::string error;
};

class Module;

/// One connection to one server; used by one thread at a time.
class Client {
public:
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    Response send(const Request& request);

private:
    friend class Module;
    Client(const DfNetApi& api, DfNetClient* handle) : api_(api), handle_(handle) {}
    const DfNetApi& api_;
    DfNetClient* handle_;
};

class Module {
public:
    /// The module at `path`, opened on the first call for that path (thread-safe) and kept for the process.
    /// A path that is not absolute is refused, never searched for.
    static const Module& at(const std::string& path);
    /// Where the game keeps it: next to the executable (a build tree), else `<prefix>/<libdir>/dicefuse/` of
    /// an installed game whose executable is in `<prefix>/bin/`. Never the working directory or an environment
    /// variable: nobody but the game's own installation decides which code it loads. A WebAssembly build has
    /// no module: there it is the bare file name, and at() of any path gives a Module that is not ok().
    static std::string gamePath();
    /// `at(gamePath())`, or `at(instead)` when `instead` is set (a test's own module).
    static const Module& game(const std::string& instead = "");

    bool ok() const { return api_ != nullptr; }
    const std::string& path() const { return path_; }
    /// Why the module cannot be used: "cannot load <path>: <why>"; empty when ok().
    const std::string& error() const { return error_; }

    /// Null when the module is not ok() or the url cannot be used. Timeouts in seconds.
    std::unique_ptr<Client> client(const std::string& url, int connectTimeout, int ioTimeout) const;
    /// Null when the module is not ok() or the mac could not be made.
    std::optional<std::array<unsigned char, 32>> hmacSha256(const std::string& key, const std::string& text) const;

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

private:
    explicit Module(std::string path);
    std::string path_, error_;
    const DfNetApi* api_ = nullptr;
};

}  // namespace net
