// The network module itself: HTTP through cpp-httplib and HMAC-SHA256 through OpenSSL, behind the C table
// of net/net_api.h. Only DF_NET_ENTRY is exported; nothing of the game is linked in.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "net/net_api.h"

// Completes the type that net_api.h only declares, so the game holds a pointer it cannot look
// into.
struct DfNetClient {
    explicit DfNetClient(const char* url) : http(url) {}
    httplib::Client http;
};

namespace {

/// A malloc'd copy, so the table's own freeResponse releases what send handed out.
char* copyOf(const std::string& text) {
    // The extra byte takes the terminating zero, so error texts can be read as C strings. Copying
    // by size keeps zero bytes inside a body.
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

DfNetClient* openClient(const char* url, int connectTimeoutSeconds, int ioTimeoutSeconds) {
    // No exception may cross the C table, so a failure while building the client becomes the same
    // null as an unusable url.
    try {
        auto* client = new DfNetClient(url);
        if (!client->http.is_valid()) {
            delete client;
            return nullptr;
        }
        client->http.set_connection_timeout(connectTimeoutSeconds);
        client->http.set_read_timeout(ioTimeoutSeconds);
        client->http.set_write_timeout(ioTimeoutSeconds);
        // Turns off Nagle's algorithm, so small writes go out without waiting for earlier ones to
        // be acknowledged.
        client->http.set_tcp_nodelay(true);
        return client;
    } catch (...) {
        return nullptr;
    }
}

void closeClient(DfNetClient* client) { delete client; }

void send(DfNetClient* client, const DfNetRequest* request, DfNetResponse* response) {
    *response = {};
    try {
        httplib::Headers headers;
        // Names and values are copied into the header map, which keeps repeated names as separate
        // entries.
        for (size_t i = 0; i < request->headerCount; ++i)
            headers.emplace(request->headers[i].name, request->headers[i].value);
        const std::string method = request->method;
        // Checked before anything is sent, because the choice below treats whatever is neither GET
        // nor PUT as a POST.
        if (method != "GET" && method != "PUT" && method != "POST") {
            response->error = copyOf("unknown method " + method);
            return;
        }
        // A string must not be built from a null pointer, so a missing body becomes an empty one.
        // The explicit size lets the body contain zero bytes.
        const std::string body(request->body ? request->body : "", request->body ? request->bodySize : 0);
        const char* type = request->contentType ? request->contentType : "application/octet-stream";
        httplib::Result r = method == "GET"   ? client->http.Get(request->path, headers)
                            : method == "PUT" ? client->http.Put(request->path, headers, body, type)
                                              : client->http.Post(request->path, headers, body, type);
        // False only when no answer came, such as a refused connection or a timeout. A 404 or 500
        // is an answer and is passed on through status and body.
        if (!r) {
            response->error = copyOf(httplib::to_string(r.error()));
            return;
        }
        response->status = r->status;
        response->body = copyOf(r->body);
        response->bodySize = r->body.size();
    } catch (const std::exception& e) {
        response->error = copyOf(e.what());
    }
}

// Must be given a response that send has filled or that is all zero. Freeing null does nothing,
// and the reset makes a second call harmless.
void freeResponse(DfNetResponse* response) {
    std::free(response->body);
    std::free(response->error);
    *response = {};
}

int hmacSha256(const void* key, size_t keySize, const void* text, size_t textSize, unsigned char mac[32]) {
    unsigned int n = 0;
    // HMAC returns null on failure. SHA-256 gives 32 bytes, exactly the room the caller provides
    // in mac.
    return HMAC(EVP_sha256(), key, int(keySize), static_cast<const unsigned char*>(text), textSize, mac, &n) && n == 32;
}

// The values are matched to the fields by position, so their order must follow DfNetApi. The table
// is static and the caller never frees it.
constexpr DfNetApi kApi{DF_NET_API_VERSION, openClient, closeClient, send, freeResponse, hmacSha256};

}  // namespace

// C linkage keeps the symbol's name plain, and it must equal the text of DF_NET_ENTRY, which the
// game looks up with dlsym.
extern "C" __attribute__((visibility("default"))) const DfNetApi* dicefuse_net_api() { return &kApi; }
