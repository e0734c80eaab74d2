#pragma once
// HTTP through the host's own fetch, for the WebAssembly build (it has no network module: net_module.h).
// In a browser a request leaves at once and its answer is picked up later by polling, so the frame loop
// never waits on the network; under node (the headless commands, which never hand control back to node's
// event loop while they run) the same fetch runs in a child node process and the answer is there when
// start() returns.
//
// A request that gets no answer has `error` set like the native client's: fetch's own reason (for example
// "fetch failed: ECONNREFUSED", "timed out after 7 s").
#include <memory>
#include <optional>
#include <string>

#include "net/net_module.h"

namespace net {

class WebFetch {
public:
    /// `url`: "http://host:port" or "https://host:port"; the request's path is appended. The timeout covers
    /// the whole request (fetch has no separate connect timeout).
    WebFetch(const std::string& url, const Request& request, int timeoutSeconds);
    ~WebFetch();
    WebFetch(const WebFetch&) = delete;
    WebFetch& operator=(const WebFetch&) = delete;

    /// The answer once it has come (then again on every call), nothing while the request is under way.
    const std::optional<Response>& poll();

private:
    int id_ = 0;
    std::optional<Response> answer_;
};

}  // namespace net
