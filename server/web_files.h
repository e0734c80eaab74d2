#pragma once
// The built page served by the score server itself (`dicefuse-scores --web DIR`), so a deployment is one
// address: the page, its script and WebAssembly, the font, the manifest, the service worker, the icons and
// settings.ini come from the same origin as /v1/, and the page needs no cross-origin rules.
//
// Only GET and HEAD, only regular files inside DIR (a path with "..", a NUL or a backslash is refused, and
// so is one whose real path, symlinks followed, leaves DIR), no listing of a folder (a folder's index.html
// or nothing). Paths under /v1/ are the API's and never looked up here.
#include <string>

#include "http_front.h"

namespace scores {

/// The MIME type a file of this name is served with (by its extension; application/octet-stream for one
/// we do not know).
std::string mimeTypeOf(const std::string& fileName);

/// Serves the files under `dir` on `server`, after the API's routes (installApi) so those keep theirs.
/// False, with `why`, when `dir` is not a folder that can be read.
bool installWebFiles(Router& router, const std::string& dir, std::string& why);

}  // namespace scores
