// The WebAssembly build's fetch as a page uses it: a request leaves at once and its answer is picked up by a
// later frame's poll, never inside the call that sent it; method, path, headers and body arrive as sent, the
// server's status and body come back, and a server that is not there answers fetch's reason. Run by node
// with a server of its own (web_fetch_check.pre.js); the frames are emscripten's main loop, which hands
// control back to node between them.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "net/web_fetch.h"

EM_JS(int, df_check_port, (int closed), { return closed ? Module.dfClosedPort : Module.dfCheckPort; });

namespace {

int failed = 0, passed = 0;
void check(bool ok, const std::string& what) {
    std::printf("%s  %s\n", ok ? "ok  " : "FAIL", what.c_str());
    ++(ok ? passed : failed);
}

std::unique_ptr<net::WebFetch> answered, refused;
int frames = 0, answeredAt = 0, refusedAt = 0;

void finish() {
    std::printf("%d passed, %d failed\n", passed, failed);
    emscripten_cancel_main_loop();
    std::exit(failed ? 1 : 0);
}

void frame() {
    ++frames;
    if (frames > 2000) {
        check(false, "both answers came within 2000 frames");
        return finish();
    }
    if (!answered) {
        if (!df_check_port(0) || !df_check_port(1)) return;  // the servers are not listening yet
        const std::string base = "http://127.0.0.1:";
        net::Request r{"PUT", "/v1/me/name?x=1", {{"Authorization", "Bearer t0k"}}, R"({"displayName":"Ann"})",
                       "application/json"};
        answered = std::make_unique<net::WebFetch>(base + std::to_string(df_check_port(0)), r, 7);
        check(!answered->poll(), "the answer is not there inside the call that sent the request");
        refused = std::make_unique<net::WebFetch>(base + std::to_string(df_check_port(1)),
                                                  net::Request{"GET", "/v1/statistics/Default/page", {}, "", ""}, 7);
        check(!refused->poll(), "nor is the failure of a request to nobody");
        return;
    }
    if (!answeredAt && answered->poll()) answeredAt = frames;
    if (!refusedAt && refused->poll()) refusedAt = frames;
    if (!answeredAt || !refusedAt) return;

    const net::Response& a = *answered->poll();
    check(a.error.empty(), "the request is answered: " + a.error);
    check(a.status == 409, "with the server's status, " + std::to_string(a.status));
    const nlohmann::json seen = nlohmann::json::parse(a.body, nullptr, false);
    check(seen.is_object(), "and its body: " + a.body);
    if (seen.is_object()) {
        check(seen.value("method", "") == "PUT", "the method arrived");
        check(seen.value("url", "") == "/v1/me/name?x=1", "the path and query arrived");
        check(seen.value("authorization", "") == "Bearer t0k", "the Authorization header arrived");
        check(seen.value("type", "") == "application/json", "the content type arrived");
        check(seen.value("body", "") == R"({"displayName":"Ann"})", "the body arrived");
    }
    const net::Response& f = *refused->poll();
    check(f.error.rfind("fetch failed", 0) == 0 && f.error.find("ECONNREFUSED") != std::string::npos,
          "a server that is not there answers fetch's reason: " + f.error);
    check(answeredAt > 1 && refusedAt > 1, "both came on later frames (" + std::to_string(answeredAt) + ", " +
                                               std::to_string(refusedAt) + ")");
    finish();
}

}  // namespace

int main() {
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
