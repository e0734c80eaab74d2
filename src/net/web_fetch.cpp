#include "net/web_fetch.h"

#include <emscripten.h>

#include <vector>

// The requests under way live in a JavaScript map by id until their answer is taken. A node program that
// returns to node's event loop between its frames (as a page does to the browser's) sets Module.dfFetchAsync
// and gets the page's way. Texts cross as UTF-8
// (the bodies are JSON); a body is copied out by its length, so no JavaScript allocation is handed over.
// clang-format off
EM_JS(int, df_fetch_start, (const char* url, const char* method, const char* headers, const char* body,
                            int hasBody, int timeoutMs), {
    if (!Module.dfFetches) { Module.dfFetches = new Map(); Module.dfNextFetch = 1; }
    const id = Module.dfNextFetch++;
    const entry = { done: false, status: 0, body: "", error: "" };
    Module.dfFetches.set(id, entry);
    const target = UTF8ToString(url);
    const init = { method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers)) };
    if (hasBody) init.body = UTF8ToString(body);
    const why = (e) => {
        if (e && e.name === "TimeoutError") return "timed out after " + (timeoutMs / 1000) + " s";
        const cause = e && e.cause ? (e.cause.code || e.cause.message || String(e.cause)) : "";
        return String(e && e.message ? e.message : e) + (cause ? ": " + cause : "");
    };
    if (typeof process === "object" && process.versions && process.versions.node && !Module.dfFetchAsync) {
        // Node: the program runs its frames without returning to the event loop, so a promise would never
        // settle. A child node runs the same fetch and the answer is read before this returns.
        const script = "const [u, i, timeoutMs] = JSON.parse(process.argv[1]);" +
            "const why = " + why.toString() + ";" +
            "fetch(u, Object.assign(i, { signal: AbortSignal.timeout(timeoutMs) }))" +
            ".then(async (r) => process.stdout.write(JSON.stringify({ status: r.status, body: await r.text() })))" +
            ".catch((e) => process.stdout.write(JSON.stringify({ error: why(e) })));";
        const run = require("child_process").spawnSync(process.execPath, ["-e", script, JSON.stringify([target, init, timeoutMs])],
                                                       { encoding: "utf8", maxBuffer: 64 << 20 });
        let out = null;
        try { out = JSON.parse(run.stdout); } catch (e) {}
        if (!out) out = { error: "fetch could not run" + (run.error ? ": " + run.error.message : "") };
        entry.status = out.status || 0;
        entry.body = out.body || "";
        entry.error = out.error || "";
        entry.done = true;
        return id;
    }
    init.signal = AbortSignal.timeout(timeoutMs);
    fetch(target, init)
        .then(async (r) => { entry.status = r.status; entry.body = await r.text(); entry.done = true; })
        .catch((e) => { entry.error = why(e); entry.done = true; });
    return id;
});

EM_JS(int, df_fetch_done, (int id), {
    const e = Module.dfFetches.get(id);
    return e && e.done ? 1 : 0;
});

EM_JS(int, df_fetch_status, (int id), { return Module.dfFetches.get(id).status; });

// 0: the body, 1: the error. The length in UTF-8 bytes, without the terminating NUL.
EM_JS(int, df_fetch_text_size, (int id, int which), {
    const e = Module.dfFetches.get(id);
    return lengthBytesUTF8(which ? e.error : e.body);
});

EM_JS(void, df_fetch_text_copy, (int id, int which, char* out, int size), {
    const e = Module.dfFetches.get(id);
    stringToUTF8(which ? e.error : e.body, out, size + 1);
});

EM_JS(void, df_fetch_forget, (int id), { Module.dfFetches.delete(id); });
// clang-format on

namespace net {

namespace {

/// A JSON string literal of `text` (the header names and values are ASCII).
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

std::string textOf(int id, int which) {
    const int size = df_fetch_text_size(id, which);
    std::vector<char> buffer(size_t(size) + 1);
    df_fetch_text_copy(id, which, buffer.data(), size);
    return std::string(buffer.data(), size_t(size));
}

}  // namespace

WebFetch::WebFetch(const std::string& url, const Request& request, int timeoutSeconds) {
    std::string headers = "{";
    auto add = [&](const std::string& name, const std::string& value) {
        headers += (headers.size() > 1 ? "," : "") + quoted(name) + ":" + quoted(value);
    };
    for (const auto& [name, value] : request.headers) add(name, value);
    const bool hasBody = request.method != "GET";
    if (hasBody && !request.contentType.empty()) add("Content-Type", request.contentType);
    headers += "}";
    id_ = df_fetch_start((url + request.path).c_str(), request.method.c_str(), headers.c_str(), request.body.c_str(),
                         hasBody ? 1 : 0, timeoutSeconds * 1000);
}

WebFetch::~WebFetch() { df_fetch_forget(id_); }

const std::optional<Response>& WebFetch::poll() {
    if (answer_ || !df_fetch_done(id_)) return answer_;
    Response r;
    r.error = textOf(id_, 1);
    if (r.error.empty()) {
        r.status = df_fetch_status(id_);
        r.body = textOf(id_, 0);
    }
    answer_ = std::move(r);
    df_fetch_forget(id_);
    return answer_;
}

}  // namespace net
