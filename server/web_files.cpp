#include "web_files.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace scores {

namespace fs = std::filesystem;

namespace {

void plain(HttpResponse& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

/// `p` is `root` or inside it (both canonical).
bool inside(const fs::path& p, const fs::path& root) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *q != *r) return false;
    return true;
}

/// The file a request path names, or empty (with the status to answer) when there is none to give.
fs::path resolve(const fs::path& root, const std::string& path, int& status) {
    status = 404;
    // The front has decoded the path: "%2e%2e" arrives as "..", so one look covers both spellings.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
        status = 400;
        return {};
    }
    std::stringstream parts(path.substr(1));
    std::string part;
    fs::path rel;
    while (std::getline(parts, part, '/')) {
        if (part == "..") {
            status = 403;
            return {};
        }
        if (part.empty() || part == ".") continue;
        rel /= part;
    }
    std::error_code ec;
    fs::path file = fs::canonical(root / rel, ec);
    if (ec) return {};
    if (!inside(file, root)) {
        status = 403;  // a symlink that leads out of the folder
        return {};
    }
    if (fs::is_directory(file, ec)) {
        // A folder is never listed: its index.html, or nothing.
        file = fs::canonical(file / "index.html", ec);
        if (ec || !inside(file, root)) return {};
    }
    if (!fs::is_regular_file(file, ec)) return {};
    status = 200;
    return file;
}

}  // namespace

std::string mimeTypeOf(const std::string& fileName) {
    static const std::map<std::string, std::string> types{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".css", "text/css; charset=utf-8"},
        {".ini", "text/plain; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".map", "application/json"},
    };
    std::string ext = fs::path(fileName).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

bool installWebFiles(Router& router, const std::string& dir, std::string& why) {
    std::error_code ec;
    const fs::path root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root, ec)) {
        why = dir + " is not a folder";
        return false;
    }
    // Everything outside /v1/ (the API's, whatever it answers there); the front answers a HEAD with the GET
    // route minus its body.
    const std::string notApi = R"((?!/v1/).*)";
    router.Get(notApi, [root](const HttpRequest& req, HttpResponse& res) {
        int status = 0;
        const fs::path file = resolve(root, req.path, status);
        if (file.empty()) {
            plain(res, status, status == 404 ? "not found" : "refused");
            return;
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        if (!in) {
            plain(res, 404, "not found");
            return;
        }
        res.set_content(body.str(), mimeTypeOf(file.filename().string()));
        // The service worker and the page decide what is cached; a plain revalidation keeps a new build seen.
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Content-Type-Options", "nosniff");
    });
    auto onlyRead = [](const HttpRequest&, HttpResponse& res) {
        res.set_header("Allow", "GET, HEAD");
        plain(res, 405, "only GET and HEAD");
    };
    // A body is never read here: a little is let through so the refusal is an answer, not a dropped line.
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE", "OPTIONS"}) router.add(method, notApi, 4096, onlyRead);
    return true;
}

}  // namespace scores
