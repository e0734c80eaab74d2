#pragma once
// The boundary between the game and its network module (dicefuse-net): plain C types only, so the two sides
// share no class, no allocator and no C++ library layout. The module holds everything that needs cpp-httplib
// and OpenSSL; the game opens it the first time it needs either (net/net_module.h), which keeps both libraries
// out of a game that never goes online.
//
// The module exports one function, DF_NET_ENTRY, returning its table. The game uses a table only when its
// `version` is the DF_NET_API_VERSION it was built with; any change to a struct or a function below bumps it.
#include <stddef.h>
#include <stdint.h>

#define DF_NET_API_VERSION 1
#define DF_NET_ENTRY "dicefuse_net_api"

extern "C" {

typedef struct DfNetClient DfNetClient;  // one HTTP connection to one server, used by one thread at a time

typedef struct DfNetHeader {
    const char* name;
    const char* value;
} DfNetHeader;

typedef struct DfNetRequest {
    const char* method;  // "GET", "PUT" or "POST"
    const char* path;    // with its query
    const DfNetHeader* headers;
    size_t headerCount;
    const char* body;  // sent with PUT and POST
    size_t bodySize;
    const char* contentType;
} DfNetRequest;

/// Filled by `send`, released by `freeResponse`. `error` set (a text): no answer came, and `status` and
/// `body` mean nothing; otherwise the server's status and body.
typedef struct DfNetResponse {
    int status;
    char* body;
    size_t bodySize;
    char* error;
} DfNetResponse;

typedef struct DfNetApi {
    uint32_t version;
    /// `url`: "http://host:port" or "https://host:port". Null when the url cannot be used.
    DfNetClient* (*openClient)(const char* url, int connectTimeoutSeconds, int ioTimeoutSeconds);
    void (*closeClient)(DfNetClient* client);
    void (*send)(DfNetClient* client, const DfNetRequest* request, DfNetResponse* response);
    void (*freeResponse)(DfNetResponse* response);
    /// HMAC-SHA256 of `text` under `key` into `mac`; 0 when it could not be made.
    int (*hmacSha256)(const void* key, size_t keySize, const void* text, size_t textSize, unsigned char mac[32]);
} DfNetApi;

typedef const DfNetApi* (*DfNetEntry)(void);

}  // extern "C"
