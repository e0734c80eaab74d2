#include "net/net_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "net/net_api.h"

namespace net {

namespace {

constexpr const char* kFileName = "dicefuse-net.so";

}  // namespace

Client::~Client() { api_.closeClient(handle_); }

Response Client::send(const Request& request) {
    std::vector<DfNetHeader> headers;
    for (const auto& [name, value] : request.headers) headers.push_back({name.c_str(), value.c_str()});
    const DfNetRequest r{request.method.c_str(), request.path.c_str(), headers.data(), headers.size(),
                         request.body.data(), request.body.size(), request.contentType.c_str()};
    DfNetResponse answer{};
    api_.send(handle_, &r, &answer);
    Response out;
    if (answer.error) {
        out.error = answer.error;
    } else {
        out.status = answer.status;
        if (answer.body) out.body.assign(answer.body, answer.bodySize);
    }
    api_.freeResponse(&answer);
    return out;
}

Module::Module(std::string path) : path_(std::move(path)) {
    auto fail = [this](std::string why) {
        // dlerror() starts with the path itself; the line names it once.
        if (why.starts_with(path_ + ": ")) why.erase(0, path_.size() + 2);
        error_ = "cannot load " + path_ + ": " + why;
    };
#if defined(__EMSCRIPTEN__)
    // A WebAssembly program cannot map a native library, and HTTP in a browser is the page's own business:
    // there is nothing to open, and every request fails like one to a server that cannot be reached.
    fail("a WebAssembly build has no network module");
#else
    // dlopen searches the library path and the working directory for a name without a '/': only a file the
    // caller names exactly is opened.
    if (!path_.starts_with('/')) {
        fail("not an absolute path");
        return;
    }
    void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        fail(dlerror());
        return;
    }
    auto entry = reinterpret_cast<DfNetEntry>(dlsym(handle, DF_NET_ENTRY));
    const DfNetApi* api = entry ? entry() : nullptr;
    if (!entry)
        fail(std::string("it has no ") + DF_NET_ENTRY);
    else if (!api || api->version != DF_NET_API_VERSION)
        fail("its version is " + (api ? std::to_string(api->version) : std::string("unknown")) + ", the game needs " +
             std::to_string(DF_NET_API_VERSION));
    else
        api_ = api;
    // A wrong module is left mapped like a good one: a library it pulled in may have registered exit
    // handlers, and its failure is kept for the process anyway.
#endif
}

const Module& Module::at(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Module>> opened;
    std::lock_guard lock(mutex);
    auto& m = opened[path];
    if (!m) m.reset(new Module(path));
    return *m;
}

std::string Module::gamePath() {
#if defined(__EMSCRIPTEN__)
    return kFileName;  // named in the one line that says it cannot be loaded
#else
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return "";  // refused by at(), like any path that is not absolute
    const fs::path beside = bin / kFileName;
    if (fs::exists(beside, ec)) return beside.string();
    return (bin / DF_NET_MODULE_FROM_BIN / kFileName).lexically_normal().string();
#endif
}

const Module& Module::game(const std::string& instead) { return at(instead.empty() ? gamePath() : instead); }

std::unique_ptr<Client> Module::client(const std::string& url, int connectTimeout, int ioTimeout) const {
    if (!api_) return nullptr;
    DfNetClient* handle = api_->openClient(url.c_str(), connectTimeout, ioTimeout);
    if (!handle) return nullptr;
    return std::unique_ptr<Client>(new Client(*api_, handle));
}

std::optional<std::array<unsigned char, 32>> Module::hmacSha256(const std::string& key, const std::string& text) const {
    std::array<unsigned char, 32> mac{};
    if (!api_ || !api_->hmacSha256(key.data(), key.size(), text.data(), text.size(), mac.data())) return std::nullopt;
    return mac;
}

}  // namespace net
